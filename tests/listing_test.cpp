/*
 * Checks how one line of a csv file is listed, by feeding list_line a line with its number and
 * comparing the bytes written. The number, counted from 0, picks the treatment: 0 to 9 are
 * category lines, 10 gives an empty line whatever it holds, and 11 onwards are items. Every test
 * goes through the listed helper, and the item cases come from a table.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/listing.hpp"
#include "test_support.hpp"

namespace todo {
namespace {

using test::same_bytes;
using namespace std::string_literals;

std::string listed(std::uint64_t line_number, std::string_view line)
{
    std::string memory;
    text_writer out(memory, 5);
    list_line(line_number, line, out);
    // Flushed before the return, since the writer may still hold bytes that have not reached
    // memory.
    out.flush();
    return memory;
}

struct item_case {
    const char* name;
    // A std::string, so that a row written with the s suffix can hold NUL bytes; a plain literal
    // would end at the first one.
    std::string line;
    std::string listing;
};

// The first byte drops by 32 modulo 256: 'd' (100) becomes 'D' (68), and an empty field counts as
// 0 and gives 0xe0. Ranks wrap at 16 bits: 70000 - 65536 = 4464, and -32768 - 27 + 65536 = 32741.
// The copied text starts two bytes after field 3 begins, whatever its width, so "10,t1" leaves
// ",t1" and ",t1" leaves "1".
const std::vector<item_case> item_cases = {
    {"the example line", "d,2,0,t1,t2,t3,7,1,0,buy milk\t\n", "D,2,t1,t2,t3,7,Days,-,buy milk\t\r\n"},
    {"dash flag lowers the rank by 27", "d,2,1,t1,t2,t3,7,1,0,buy milk\t\n", "D,-25,t1,t2,t3,7,Days,-,buy milk\t\r\n"},
    {"rank 1 with dash", "a,1,1,x,y,z,0,0,0,\n", "A,-26,x,y,z,0,Non,-,\r\n"},
    {"rank 26 with dash", "a,26,1,x,y,z,0,0,0,\n", "A,-1,x,y,z,0,Non,-,\r\n"},
    {"rank lowered in 16-bit arithmetic", "a,-32768,1,x,y,z,0,0,0,\n", "A,32741,x,y,z,0,Non,-,\r\n"},
    {"rank read as a 16-bit number", "a,70000,0,x,y,z,0,0,0,\n", "A,4464,x,y,z,0,Non,-,\r\n"},
    {"unit 2 and mark 1", "b,3,0,x,y,z,9,2,1,\n", "B,3,x,y,z,9,Weeks,A,\r\n"},
    {"unit 3 and mark 7", "b,3,0,x,y,z,9,3,7,\n", "B,3,x,y,z,9,Months,G,\r\n"},
    {"unit 4 and mark 13", "b,3,0,x,y,z,9,4,13,\n", "B,3,x,y,z,9,Years,M,\r\n"},
    {"unit 5 and mark 14", "b,3,0,x,y,z,9,5,14,\n", "B,3,x,y,z,9,Always,N,\r\n"},
    {"unit and mark outside the tables print as numbers", "b,3,0,x,y,z,9,6,15,\n", "B,3,x,y,z,9,6,15,\r\n"},
    {"negative unit and mark print as numbers", "b,3,0,x,y,z,9,-1,-2,\n", "B,3,x,y,z,9,-1,-2,\r\n"},
    {"numbers after white space", "b, 3,0,x,y,z,9, 1,\t2,\n", "B,3,x,y,z,9,Days,B,\r\n"},
    {"line without notes", "a,1,0,t1,t2,t3,7,1,0,\n", "A,1,t1,t2,t3,7,Days,-,\r\n"},
    {"commas in the notes printed unchanged", "a,1,0,t1,t2,t3,7,1,0,x,y,\tz\t\n", "A,1,t1,t2,t3,7,Days,-,x,y,\tz\t\r\n"},
    {"last line without line feed", "a,1,0,t1,t2,t3,7,1,0,n\t", "A,1,t1,t2,t3,7,Days,-,n\t"},
    {"comma in a text shifts the fields", "a,1,0,x,y,t2,t3,7,1,0,n\n", "A,1,x,y,t2,t3,7,A,0,n\r\n"},
    {"line beginning with a comma", ",2,0,t1,t2,t3,7,1,0,\n", "\xe0,2,t1,t2,t3,7,Days,-,\r\n"},
    {"wide field 3 still starts the piece two bytes on", "a,1,10,t1,t2,t3,7,1,0,\n", "A,-26,,t1,t2,t3,7,Days,-,\r\n"},
    {"empty field 3", "a,1,,t1,t2,t3,7,1,0,\n", "A,1,1,t2,t3,7,Days,-,\r\n"},
    {"all fields empty", ",,,,,,,,,\n", "\xe0,0,,,,Non,-,\r\n"},
    {"NUL is an ordinary byte", "a,1,0,t\0,t2,t3,7,1,0,\0n\n"s, "A,1,t\0,t2,t3,7,Days,-,\0n\r\n"s},
    {"category byte lowered modulo 256", "\x10,1,0,x,y,z,0,0,0,\n", "\xf0,1,x,y,z,0,Non,-,\r\n"},
    {"empty line printed unchanged", "\n", "\r\n"},
    {"eight commas printed unchanged", "a,1,0,t1,t2,t3,7,1,0\n", "a,1,0,t1,t2,t3,7,1,0\r\n"},
    {"no comma and no line feed printed unchanged", "abc", "abc"},
};

TEST(ItemListing, ExpandsTheFixedFields)
{
    for (const auto& row : item_cases) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(same_bytes(row.listing, listed(11, row.line)));
    }
}

TEST(ItemListing, TakesEveryLineFromTheTwelfthOnAsAnItem)
{
    const std::string line = "c,5,0,x,y,z,1,1,0,\n";
    // 32767 and 32768 straddle the signed 16-bit limit. Cut to 16 bits, 65536 + 3 would become 3,
    // and 2^40 cut to 32 bits would become 0, both category lines.
    for (const std::uint64_t number : {std::uint64_t{11}, std::uint64_t{32767}, std::uint64_t{32768},
                                       std::uint64_t{65536 + 3}, std::uint64_t{1} << 40})
        EXPECT_TRUE(same_bytes("C,5,x,y,z,1,Days,-,\r\n", listed(number, line))) << "line " << number;
}

TEST(CategoryListing, LowersTheFirstByteOfTheFirstTenLines)
{
    EXPECT_TRUE(same_bytes("A:Home\r\n", listed(0, "a:Home\n")));
    EXPECT_TRUE(same_bytes("J:Misc", listed(9, "j:Misc")));
    EXPECT_TRUE(same_bytes("\xe0,1\r\n", listed(3, "\0,1\n"s)));
    EXPECT_TRUE(same_bytes("\xe1:x\r\n", listed(3, "\x01:x\n")));
    // 0x81 - 0x20 = 0x61, 'a'. The line has an item's form, yet its number keeps its fields from
    // being expanded.
    EXPECT_TRUE(same_bytes("a,1,0,t1,t2,t3,7,1,0,\r\n", listed(5, "\x81,1,0,t1,t2,t3,7,1,0,\n")));
}

TEST(CategoryListing, PrintsAnEmptyLineAsAnEmptyLine)
{
    EXPECT_TRUE(same_bytes("\r\n", listed(0, "\n")));
    EXPECT_TRUE(same_bytes("\r\n", listed(9, "\n")));
}

TEST(CategoryListing, PrintsAnEmptyLineInPlaceOfTheEleventh)
{
    // Even "" gives a line end here, unlike a category line without a line feed, which gets none.
    for (const std::string line : {"\n", "a,1,0,t1,t2,t3,7,1,0,\n", "anything", ""})
        EXPECT_TRUE(same_bytes("\r\n", listed(10, line)));
}

} // namespace
} // namespace todo
