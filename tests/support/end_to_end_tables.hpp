#pragma once
// The rows of the end-to-end tables, shared by the tests that run the
// programs built for this system and by those that run the DOS programs
// under DOSBox, so that both hold the programs to the same bytes.

#include <ostream>
#include <string>
#include <vector>

namespace todo::tables {

// Ten category lines "a:Category" to "j:Category", and as they are listed.
std::string ten_categories();
std::string ten_listed_categories();

struct listing_case {
    const char* name;
    std::string csv;
    std::string listing;
};
// 1.5 files and what csvlist prints for them.
const std::vector<listing_case>& listing_cases();

// A 1.5 file of 70,000 lines, every thousandth with a note of 5,000
// characters, and what csvlist prints for it.
struct long_listing {
    std::string csv;
    std::string listing;
};
long_listing many_long_and_short_lines();

// A 1.4 file of 20,000 records of several lines and notes, whose CR LF
// pairs fall on every kind of block boundary.
std::string file_of_many_blocks();

// 120 bytes before the label field, with CRs, line feeds and 0x1A among
// them, so that any text translation on reading would move the field.
std::string with_field(const std::string& field);

struct label_case {
    const char* name;
    std::string file;
    std::string label;
};
// Files and the labels lbllist shows for them.
const std::vector<label_case>& label_cases();

enum class input_kind { missing, folder, null_device, file };
struct bad_input {
    const char* name;
    input_kind kind;
    std::string data; // for input_kind::file
};
// The inputs users really have: missing files, folders, the null device,
// empty files, 0x1A in the middle, no line end at all, very long lines
// and random bytes.
const std::vector<bad_input>& bad_inputs();

// A row shown by its name where a test of it fails.
template <class Row>
    requires requires(const Row& row) { row.name; }
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

} // namespace todo::tables
