// The 1.4 to 1.5 conversion against a plain model of the layouts, read with
// several block sizes; then the listing of what was written.

#include "fuzz_support.hpp"
#include "in_memory.hpp"
#include "models.hpp"

using namespace todo;
using namespace todo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string_view data = as_text(bytes, size);
    const std::string expected = model::conversion(data);
    for (const std::size_t block : block_sizes)
        require(test::convert_in_memory(data, block) == expected, "conversion matches the model at every block size");
    require(line_feeds_follow_crs(expected), "every LF written follows a CR");

    const std::string listing = model::listing(expected);
    for (const std::size_t block : block_sizes)
        require(test::list_in_memory(expected, block) == listing,
                "the listing of what was converted matches the model at every block size");
    require(line_feeds_follow_crs(listing), "every LF listed follows a CR");
    require(!listing.empty() && listing.substr(0, 2) == "\r\n", "the listing starts with an empty line");
    return 0;
}
