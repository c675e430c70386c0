// The expansion of 1.5 lines: never a read out of bounds, the same listing
// at every block size, well-formed output, and lines without the fixed
// fields passed through unchanged.

#include <algorithm>

#include "fuzz_support.hpp"
#include "in_memory.hpp"
#include "csvlist/listing.hpp"

using namespace todo;
using namespace todo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string_view data = as_text(bytes, size);
    const std::string expected = model::listing(data);
    for (const std::size_t block : block_sizes)
        require(test::list_in_memory(data, block) == expected, "the listing matches the model at every block size");
    // The listing at 64 KiB is the reference for the three smaller sizes; these item listings are
    // compared with each other and not with the model.
    const std::string items = test::list_as_item_lines(data, block_sizes[3]);
    for (const std::size_t block : {block_sizes[0], block_sizes[1], block_sizes[2]})
        require(test::list_as_item_lines(data, block) == items, "item listing same at every block size");
    require(line_feeds_follow_crs(items), "every LF listed follows a CR");

    for (const auto& line : model_lines(data)) {
        const std::string listed = test::list_as_item_lines(line, 64);
        // The notes follow the ninth comma, so a line with eight or fewer has none and is not
        // expanded.
        if (std::count(line.begin(), line.end(), ',') < 9) {
            require(listed == model_dos_encoding(line), "a line without the fixed fields is printed unchanged");
        } else {
            // Each step moves past one comma: for "a,1,0,x,y,z,7,1,0,n" `pos` goes 2, 4 and so on
            // to 18, where "n" starts. The count above must come first, since with a comma missing
            // `find` gives npos, and npos + 1 wraps to 0.
            const std::string notes = line.substr([&] {
                std::size_t pos = 0;
                for (int comma = 0; comma < 9; ++comma)
                    pos = line.find(',', pos) + 1;
                return pos;
            }());
            const std::string encoded_notes = model_dos_encoding(notes);
            // The size test has to come first: for a listing shorter than its notes the unsigned
            // subtraction would wrap and `compare` would throw.
            require(listed.size() >= encoded_notes.size() &&
                        listed.compare(listed.size() - encoded_notes.size(), encoded_notes.size(), encoded_notes) == 0,
                    "the notes part is printed unchanged at the end");
        }
    }
    return 0;
}
