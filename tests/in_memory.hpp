#pragma once
// The converter's and the lister's loops run on memory, for the tests and
// the fuzz targets.

#include <cstddef>
#include <string>
#include <string_view>

#include "common/dos_text.hpp"

namespace todo::test {

// The 1.5 file that the converter writes for `old_data`, read and written
// in blocks of `block_size` bytes.
std::string convert_in_memory(std::string_view old_data, std::size_t block_size = default_block_size);

// What csvlist prints for a 1.5 file holding `csv_data`.
std::string list_in_memory(std::string_view csv_data, std::size_t block_size = default_block_size);

} // namespace todo::test
