#include "in_memory.hpp"

#include <cstdint>

#include "items/conversion.hpp"
#include "items/listing.hpp"

namespace todo::test {

std::string convert_in_memory(std::string_view old_data, std::size_t block_size)
{
    std::string written;
    text_reader in(old_data, block_size);
    text_writer out(written, block_size);
    conversion state;
    std::string_view line;
    while (in.read_line(line))
        convert_line(state, line, out);
    finish_conversion(state, out);
    out.flush();
    return written;
}

std::string list_in_memory(std::string_view csv_data, std::size_t block_size)
{
    std::string listing;
    text_reader in(csv_data, block_size);
    text_writer out(listing, block_size);
    out.put('\n');
    std::string_view line;
    for (std::uint64_t number = 0; in.read_line(line); ++number)
        list_line(number, line, out);
    out.flush();
    return listing;
}

} // namespace todo::test
