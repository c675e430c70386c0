// The DOS text reader and writer against the byte-at-a-time model, with
// several block sizes so that every block boundary is met.

#include "fuzz_support.hpp"

using namespace todo;
using namespace todo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string_view data = as_text(bytes, size);
    const auto expected = model_lines(data);
    // The input's first byte also picks a block size from 1 to 64, so a byte of 130 gives 3; empty
    // input has no first byte to read and takes 1.
    const std::size_t odd_block = size == 0 ? 1 : 1 + bytes[0] % 64;
    for (const std::size_t block : block_sizes)
        require(read_lines(data, block) == expected, "lines are the same whatever the block size");
    require(read_lines(data, odd_block) == expected, "lines are the same whatever the block size");

    std::string text;
    for (const auto& line : expected)
        text += line;
    for (const std::size_t block : {std::size_t{1}, odd_block, sys::block_size}) {
        std::string written;
        // The sink keeps a pointer to `written`, so the string is declared before the writer and
        // outlives it.
        text_writer out(test::appending_to(written), block);
        for (const auto& line : expected)
            out.put(line);
        // Flushed before `written` is compared, since the writer may still hold bytes in its
        // block.
        require(out.flush(), "writing to memory never fails");
        require(written == model_dos_encoding(text), "writing turns LF into CR LF and nothing else");
        require(line_feeds_follow_crs(written), "every LF written follows a CR");
        require(model_lines(written) == expected, "written text reads back as it was");
    }
    return 0;
}
