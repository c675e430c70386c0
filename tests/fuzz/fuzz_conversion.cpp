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
    for (const std::size_t block : block_sizes) {
        const std::string converted = test::convert_in_memory(data, block);
        // Checked before the comparison because `require` aborts at the first property that fails,
        // so a stray LF is named as such and not as a mismatch with the model.
        require(line_feeds_follow_crs(converted), "every LF written follows a CR");
        require(converted == expected, "conversion matches the model at every block size");
    }

    // Once the loop has passed, `expected` equals every converted output, so this one copy can
    // serve as the lister's input for all of them.
    const std::string expected_listing = model::listing(expected);
    for (const std::size_t block : block_sizes) {
        const std::string listing = test::list_in_memory(expected, block);
        require(line_feeds_follow_crs(listing), "every LF listed follows a CR");
        // This holds even for an empty 1.5 file, whose listing is that line alone.
        require(listing.starts_with("\r\n"), "the listing starts with an empty line");
        require(listing == expected_listing, "the listing of what was converted matches the model at every block size");
    }
    return 0;
}
