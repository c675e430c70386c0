#pragma once
// The converter's and the lister's loops run on memory, for the tests and
// the fuzz targets, and the reader's lines taken one at a time.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/dos_text.hpp"

namespace todo::test {

// A writer's sink that appends what it is handed to `memory`.
inline byte_sink appending_to(std::string& memory)
{
    return {[](void* context, const char* data, std::size_t size) {
                static_cast<std::string*>(context)->append(data, size);
                return true;
            },
            &memory};
}

// The 1.5 file that the converter writes for `old_data`, read and written
// in blocks of `block_size` bytes.
std::string convert_in_memory(std::string_view old_data, std::size_t block_size = sys::block_size);

// What csvlist prints for a 1.5 file holding `csv_data`.
std::string list_in_memory(std::string_view csv_data, std::size_t block_size = sys::block_size);

// What csvlist prints for the lines of `csv_data` where they come after
// the first eleven lines of a file, so that each is taken as an item line.
std::string list_as_item_lines(std::string_view csv_data, std::size_t block_size = sys::block_size);

// The lines that `in` reads, each with its line feed (the last one without
// where the data ends without one).  A line cut short by a read error is
// dropped.
std::vector<std::string> read_lines(text_reader& in);
std::vector<std::string> read_lines(std::string_view data, std::size_t block_size = sys::block_size);

} // namespace todo::test
