/*
 * Each function hands a tool's loop a reader over the caller's bytes and a writer aimed at a local
 * string, both with the same block size, then returns that string.
 */
#include "in_memory.hpp"

#include "items/conversion.hpp"
#include "items/listing.hpp"

namespace todo::test {

std::string convert_in_memory(std::string_view old_data, std::size_t block_size)
{
    std::string written;
    text_reader in(old_data, block_size);
    text_writer out(written, block_size);
    convert_text(in, out);
    return written;
}

std::string list_in_memory(std::string_view csv_data, std::size_t block_size)
{
    std::string listing;
    text_reader in(csv_data, block_size);
    text_writer out(listing, block_size);
    list_text(in, out);
    return listing;
}

} // namespace todo::test
