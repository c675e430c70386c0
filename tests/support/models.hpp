#pragma once
// Plain, byte-at-a-time models of the DOS text stream, the converter and the
// lister, written straight from the file layouts with no code shared with
// the tools, for the tests and fuzz targets to hold the tools against.

#include <string>
#include <string_view>
#include <vector>

namespace todo::model {

// The lines of `data` as DOS text: cut at the first 0x1A, CRs dropped, each
// line with its line feed, the last one without where the data has none.
std::vector<std::string> lines(std::string_view data);

// `text` with each line feed written as CR LF.
std::string dos_encoding(std::string_view text);

// The 1.5 file that the converter writes for a 1.4 file holding `data`.
std::string conversion(std::string_view data);

// What the lister prints for a 1.5 file holding `data`.
std::string listing(std::string_view data);

// The label of a file holding `data`: bytes 120 to 152, up to the first NUL.
std::string label(std::string_view data);

} // namespace todo::model
