/*
 * These tests compare, byte for byte, the listing that csvlist makes of a CSV text with the
 * listing written out or worked out for it. Single lines go through a helper that puts filler
 * lines before them, because a line's place in the file decides whether it is listed as a
 * category, replaced or expanded as an item. Whole files then go through the same lister in blocks
 * of many sizes, so a result may not depend on where a block ends. Last, each form of the lister
 * runs on generated item lines, whose expected listing comes from a slow second implementation of
 * the rules kept here. The table of examples checks that second implementation too, so both sides
 * rest on the same written-out results.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "in_memory.hpp"
#include "common/number.hpp"
#include "csvlist/listing.hpp"
#include "test_support.hpp"

namespace todo {
namespace {

using test::same_bytes;
using namespace std::string_literals;

// What csvlist prints for `line` as line `line_number` of a file (from 0),
// after lines whose listing is known.
std::string listed(std::uint64_t line_number, std::string_view line)
{
    // The lines before the tested one are all "a", whose listing depends only on their place: a
    // lowered "A" among the category lines, an empty line at category_line_count, and an unchanged
    // "a" after it, since it lacks the nine commas of an item. The expected text starts with
    // "\r\n" because every listing opens with an empty line.
    std::string before;
    std::string listed_before = "\r\n";
    for (std::uint64_t number = 0; number < line_number; ++number) {
        before += "a\n";
        listed_before += number == category_line_count ? "\r\n" : number < category_line_count ? "A\r\n" : "a\r\n";
    }
    const std::string listing = test::list_in_memory(before + std::string(line));
    // This does not stop the test, so a wrong listing of the filler is reported and the cut below
    // still runs. A listing shorter than the filler's makes substr throw, which also fails the
    // test.
    EXPECT_TRUE(listing.starts_with(listed_before)) << "the lines before line " << line_number;
    return listing.substr(listed_before.size());
}

struct item_case {
    // The name is only shown by SCOPED_TRACE when a row fails, so it should say which rule the row
    // pins down.
    const char* name;
    std::string line;
    std::string listing;
};

// The rules behind the rows: the category byte is lowered by 32, a dash field beginning with 1
// takes 27 from the rank, and the rank is kept in 16 bits. So -32768 - 27 = -32795 prints as
// 32741, and 70000 - 65536 as 4464. The copied piece begins three bytes after the second comma,
// whatever the width of field 3: "10" leaves a comma at its front, and an empty field 3 costs "t1"
// its "t".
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
    // Line number 11, counted from 0, is the first that is taken as an item: ten category lines
    // and the replaced eleventh come before it.
    for (const auto& row : item_cases) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(same_bytes(row.listing, listed(11, row.line)));
    }
}

TEST(ItemListing, TakesEveryLineFromTheTwelfthOnAsAnItem)
{
    const std::string line = "c,5,0,x,y,z,1,1,0,\n";
    for (const std::uint64_t number : {std::uint64_t{11}, std::uint64_t{32767}, std::uint64_t{32768},
                                       std::uint64_t{65536 + 3}})
        EXPECT_TRUE(same_bytes("C,5,x,y,z,1,Days,-,\r\n", listed(number, line))) << "line " << number;
}

TEST(CategoryListing, LowersTheFirstByteOfTheFirstTenLines)
{
    // Only the first byte changes here, and it wraps modulo 256: 0 - 32 gives 0xe0, 1 - 32 gives
    // 0xe1, and 0x81 - 32 gives 0x61, which is "a". The last row has all nine commas and is still
    // not expanded, because its place in the file makes it a category line.
    EXPECT_TRUE(same_bytes("A:Home\r\n", listed(0, "a:Home\n")));
    EXPECT_TRUE(same_bytes("J:Misc", listed(9, "j:Misc")));
    EXPECT_TRUE(same_bytes("\xe0,1\r\n", listed(3, "\0,1\n"s)));
    EXPECT_TRUE(same_bytes("\xe1:x\r\n", listed(3, "\x01:x\n")));
    EXPECT_TRUE(same_bytes("a,1,0,t1,t2,t3,7,1,0,\r\n", listed(5, "\x81,1,0,t1,t2,t3,7,1,0,\n")));
}

TEST(CategoryListing, PrintsAnEmptyLineAsAnEmptyLine)
{
    // An empty line has no first byte to lower, so its line feed must not be taken for one. Both
    // the first and the last category line are tried.
    EXPECT_TRUE(same_bytes("\r\n", listed(0, "\n")));
    EXPECT_TRUE(same_bytes("\r\n", listed(9, "\n")));
}

TEST(CategoryListing, PrintsAnEmptyLineInPlaceOfTheEleventh)
{
    // The text of the eleventh line is dropped, and a full "\r\n" comes out even for "anything",
    // which has no line feed of its own.
    for (const std::string line : {"\n", "a,1,0,t1,t2,t3,7,1,0,\n", "anything"})
        EXPECT_TRUE(same_bytes("\r\n", listed(10, line)));
}

std::string repeated(std::string_view piece, int count)
{
    // Used for the shortest item line, ",,1,,,,,3,,": its 12 bytes with the line feed become 21
    // bytes of listing, so 3000 of them make the output outgrow the input by 27000 bytes.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Whole files, read in blocks of every size, so that lines, their fixed
// fields and their notes run past block ends at every place.
struct file_case {
    const char* name;
    std::string csv;
    // The whole listing, with the empty line that opens it, so an empty file still expects "\r\n".
    std::string listing;
};

// Each line here takes four bytes, which makes 40 in all. Tests below cut and count by these
// sizes: substr(8) drops the first two categories.
const std::string ten_categories = "a:A\nb:B\nc:C\nd:D\ne:E\nf:F\ng:G\nh:H\ni:I\nj:J\n";
// The opening "\r\n" is two bytes and each category line five, so substr(12) drops the opening and
// the first two categories, to match substr(8) of the input.
const std::string listed_categories = "\r\nA:A\r\nB:B\r\nC:C\r\nD:D\r\nE:E\r\nF:F\r\nG:G\r\nH:H\r\nI:I\r\nJ:J\r\n";

std::vector<file_case> file_cases()
{
    // With 70 bytes in one text, the commas after it lie beyond the first 64 bytes of the line, so
    // the fixed fields cannot all be found in one look at 64 bytes.
    const std::string long_text(70, 'x');
    const std::string long_notes(300, 'n');
    return {
        {"empty file gives the empty line only", "", "\r\n"},
        {"the example file", ten_categories + "\r\nd,2,0,t1,t2,t3,7,1,0,buy milk\t~\t\r\n",
         listed_categories + "\r\nD,2,t1,t2,t3,7,Days,-,buy milk\t~\t\r\n"},
        {"ten lines only", ten_categories, listed_categories},
        {"eleventh line without line feed", ten_categories + "anything", listed_categories + "\r\n"},
        {"eleventh line replaced whatever it holds", ten_categories + "a,1,0,x,y,z,0,0,0,\n", listed_categories + "\r\n"},
        {"empty category lines", "\n\r\n" + ten_categories.substr(8) + "\n",
         "\r\n\r\n\r\n" + listed_categories.substr(12) + "\r\n"},
        {"category byte lowered to a line feed", "*x\n", "\r\n\r\nx\r\n"},
        {"last category line without line feed", "a:Home", "\r\nA:Home"},
        {"fixed fields past the first 64 bytes", ten_categories + "\n" + "a,1,0," + long_text + ",y,z,7,2,3,notes\n",
         listed_categories + "\r\nA,1," + long_text + ",y,z,7,Weeks,C,notes\r\n"},
        {"fixed fields past the first 64 bytes of the last line", ten_categories + "\n" + "a,1,0," + long_text + ",y,z,7,2,3,n",
         listed_categories + "\r\nA,1," + long_text + ",y,z,7,Weeks,C,n"},
        {"fixed fields past the first 64 bytes, line feed after them",
         ten_categories + "\n" + "a,1,0," + long_text + ",y,z,7,2,3,\n",
         listed_categories + "\r\nA,1," + long_text + ",y,z,7,Weeks,C,\r\n"},
        {"eight commas in 64 bytes, the ninth after",
         ten_categories + "\n" + "a,1,0,x,y,z,7,2,1" + std::string(60, ' ') + ",n\n",
         listed_categories + "\r\nA,1,x,y,z,7,Weeks,A,n\r\n"},
        {"seven commas in 64 bytes, the eighth after", ten_categories + "\n" + "a,1,0,x,y,z,7,2" + std::string(60, '5') + ",n\n",
         listed_categories + "\r\na,1,0,x,y,z,7,2" + std::string(60, '5') + ",n\r\n"},
        {"a long line without the fixed fields", ten_categories + "\n" + long_text + "," + long_text + "\n",
         listed_categories + "\r\n" + long_text + "," + long_text + "\r\n"},
        {"long notes", ten_categories + "\n" + "b,3,1,x,y,z,9,5,14," + long_notes + "\t\n",
         listed_categories + "\r\nB,-24,x,y,z,9,Always,N," + long_notes + "\t\r\n"},
        {"last item line without line feed", ten_categories + "\n" + "a,1,0,t1,t2,t3,7,1,0,n\t",
         listed_categories + "\r\nA,1,t1,t2,t3,7,Days,-,n\t"},
        {"CRs dropped everywhere", ten_categories + "\r\n" + "a,1\r,0,t\r1,t2,t3,7,1,0,no\rtes\r\n\r",
         listed_categories + "\r\nA,1,t1,t2,t3,7,Days,-,notes\r\n"},
        {"0x1A ends the file in the fixed fields", ten_categories + "\n" + "a,1,0,t1\x1a,t2,t3,7,1,0,\n",
         listed_categories + "\r\na,1,0,t1"},
        {"0x1A ends the file in the notes", ten_categories + "\n" + "a,1,0,t1,t2,t3,7,1,0,no\x1ates\n",
         listed_categories + "\r\nA,1,t1,t2,t3,7,Days,-,no"},
        {"many short item lines", ten_categories + "\n" + [] {
             // Ranks run from 0 to 29 and each line has its dash set, so the listed ranks run from
             // -27 to 2 and cross from negative to positive. The expected lines below repeat the
             // sum as i % 30 - 27.
             std::string lines;
             for (int i = 0; i < 200; ++i)
                 lines += "c," + std::to_string(i % 30) + ",1,x,y,z," + std::to_string(i) + ",4,2,\n";
             return lines;
         }(),
         listed_categories + "\r\n" + [] {
             std::string lines;
             for (int i = 0; i < 200; ++i)
                 lines += "C," + std::to_string(i % 30 - 27) + ",x,y,z," + std::to_string(i) + ",Years,B,\r\n";
             return lines;
         }()},
        {"a last block shorter than the one before, its last line filling its last chunk", [] {
             // Each of these lines is 16 bytes, so 8192 of them fill 131072 bytes, which is two
             // blocks of 64 KiB. What is left for the end is 19 bytes of item line and 81 of "x",
             // 100 in all, much shorter than the block before.
             std::string lines;
             for (int i = 0; i < 8192; ++i)
                 lines += "a,1,0,a,b,c,1,1\n";
             return lines + "a,1,0,t,u,v,1,1,0,\n" + std::string(81, 'x');
         }(),
         [] {
             // The repeated line has only seven commas, so it is not an item. The first ten copies
             // are category lines and get "A", the eleventh becomes an empty line, and the other
             // 8181, from 11 to 8191, come out unchanged.
             std::string lines = "\r\n";
             for (int i = 0; i < 10; ++i)
                 lines += "A,1,0,a,b,c,1,1\r\n";
             lines += "\r\n";
             for (int i = 11; i < 8192; ++i)
                 lines += "a,1,0,a,b,c,1,1\r\n";
             return lines + "A,1,t,u,v,1,Days,-,\r\n" + std::string(81, 'x');
         }()},
        // The shortest item lines write the most for each of their bytes.
        {"many of the shortest item lines", ten_categories + "\n" + repeated(",,1,,,,,3,,\n", 3000),
         listed_categories + "\r\n" + repeated("\xe0,-27,,,,,Months,-,\r\n", 3000)},
        {"texts and notes of every size up to a few hundred bytes", ten_categories + "\n" + [] {
             std::string lines;
             // Ranks run from -10 to 119, every third line has its dash set, texts grow to 69
             // bytes and notes to 299. As these cycles have different lengths, the fields meet the
             // block ends in many different positions.
             for (std::size_t i = 0; i < 300; ++i)
                 lines += "e," + std::to_string(static_cast<int>(i % 130) - 10) + (i % 3 == 0 ? ",1," : ",0,") +
                          std::string(i % 70, 't') + ",y,z,3,2,1," + std::string(i, 'n') + "\n";
             return lines;
         }(),
         listed_categories + "\r\n" + [] {
             std::string lines;
             // The same sums as for the input, with 27 taken off where the dash is set: for i = 0
             // the rank is -10 - 27 = -37. The two loops must be changed together.
             for (std::size_t i = 0; i < 300; ++i)
                 lines += "E," + std::to_string(static_cast<int>(i % 130) - 10 - (i % 3 == 0 ? 27 : 0)) + "," +
                          std::string(i % 70, 't') + ",y,z,3,Weeks,A," + std::string(i, 'n') + "\r\n";
             return lines;
         }()},
    };
}

// The parameter is the block size in bytes given to the in-memory lister, and each size becomes a
// test of its own.
class FileListing : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FileListing, ListsTheWholeFileWhateverTheBlockSize)
{
    for (const auto& row : file_cases()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(same_bytes(row.listing, test::list_in_memory(row.csv, GetParam())));
    }
}

// From one byte, through the few KiB of a DOS program's blocks, to the
// programs' own.
INSTANTIATE_TEST_SUITE_P(BlockSizes, FileListing,
                         ::testing::Values(1, 2, 3, 7, 64, 65, 512, 1024, 2048, 4096, 8192, 64 * 1024, sys::block_size));

// Lines longer than a block, which are kept until their fixed fields are
// in, or until their end where they lack them.
std::vector<file_case> long_line_cases()
{
    // At 300 KiB a text is longer than several of the 64 KiB blocks, so a line has to be carried
    // over more than one block end before its fields or its end are known.
    const std::string text(300 * 1024, 't');
    const std::string notes(300 * 1024, 'n');
    const std::string front = ten_categories + "\n";
    const std::string listed_front = listed_categories + "\r\n";
    // Where a short item follows the long line, it shows that reading goes on at the right byte
    // afterwards. The rows ending in "last" have no line feed, so the end of the data has to
    // release the kept line.
    return {
        {"without the nine commas", front + text + ",a,b\nc,1,0,x,y,z,1,1,0,\n",
         listed_front + text + ",a,b\r\nC,1,x,y,z,1,Days,-,\r\n"},
        {"without the nine commas, last", front + text + ",a,b", listed_front + text + ",a,b"},
        {"long texts", front + "a,1,1," + text + ",y,z,7,2,3,n\nb,2,0,x,y,z,1,1,0,\n",
         listed_front + "A,-26," + text + ",y,z,7,Weeks,C,n\r\nB,2,x,y,z,1,Days,-,\r\n"},
        {"long texts, last", front + "a,1,1," + text + ",y,z,7,2,3,n", listed_front + "A,-26," + text + ",y,z,7,Weeks,C,n"},
        {"long notes", front + "a,1,0,x,y,z,7,2,3," + notes + "\nb,2,0,x,y,z,1,1,0,\n",
         listed_front + "A,1,x,y,z,7,Weeks,C," + notes + "\r\nB,2,x,y,z,1,Days,-,\r\n"},
    };
}

class LongItemLines : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LongItemLines, AreListedWhole)
{
    for (const auto& row : long_line_cases()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(same_bytes(row.listing, test::list_in_memory(row.csv, GetParam())));
    }
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, LongItemLines,
                         ::testing::Values(512, 1024, 2048, 4096, 8192, 64 * 1024, sys::block_size));

// An item line whose ninth comma comes in the block after its start, and
// which ends there, longer than a block: it is held once, in the reader's
// block, and written in parts, so the writer's buffer never grows past
// what the lister reserved.
TEST_P(LongItemLines, WithTheirNinthCommaInTheNextBlockAreWrittenInParts)
{
    const std::size_t block_size = GetParam();
    const std::string texts(block_size, 't');
    const std::string notes(block_size - 64, 'n');
    const std::string front = ten_categories + "\n";
    const std::string line = "a,1,1," + texts + ",y,z,7,2,3," + notes + "\n";
    ASSERT_GT(front.size() + 6 + texts.size(), block_size) << "the fourth comma in the next block";
    ASSERT_LE(front.size() + line.size(), 2 * block_size) << "the line's end in the next block";
    const std::string csv = front + line + "b,2,0,x,y,z,1,1,0,\n";
    std::string written;
    text_reader in(csv, block_size);
    text_writer out(test::appending_to(written), block_size);
    ASSERT_EQ(list_text(in, out), run_end::complete);
    EXPECT_TRUE(same_bytes(listed_categories + "\r\nA,-26," + texts + ",y,z,7,Weeks,C," + notes +
                               "\r\nB,2,x,y,z,1,Days,-,\r\n",
                           written));
    // With everything handed over, the free room is the size of the whole buffer, so growth at any
    // time in the run would still show here.
    EXPECT_LE(out.room(), listing_reserve(block_size)) << "the writer's buffer, all of it free after the run";
}

// What `form` prints for `csv`, read and written in blocks of `block_size`.
std::string listed_by(const listing_form& form, std::string_view csv, std::size_t block_size = sys::block_size)
{
    // Declared before the writer that appends to it, so it is destroyed after it. The text is
    // returned without a flush here, so the form must have handed over all its output by the time
    // run returns.
    std::string written;
    text_reader in(csv, block_size);
    text_writer out(test::appending_to(written), block_size);
    EXPECT_EQ(form.run(in, out), run_end::complete) << form.name;
    return written;
}

// The listing of an item line, without its line feed, worked out field by
// field as the rules of the listing have it, for lines of every form.
std::string listed_item(std::string_view line)
{
    // At most nine commas are noted, since those end the fixed fields; later ones belong to the
    // notes. A line with fewer is no item and is returned as it stands.
    std::vector<std::size_t> comma;
    for (std::size_t i = 0; i < line.size() && comma.size() < 9; ++i)
        if (line[i] == ',')
            comma.push_back(i);
    if (comma.size() < 9)
        return std::string(line);
    // Reads the bytes between two commas, so the field must be 1 or higher: field 0, the category,
    // has no comma before it.
    const auto number = [&](std::size_t field) {
        number_reader reader;
        reader.read(line.data() + comma[field - 1] + 1, line.data() + comma[field]);
        return reader.value();
    };
    // A value outside the table, below 0 or past its end, is printed as a number. The sign is
    // tested as well as the index, though a negative value would also become a huge index.
    const auto name_or_number = [](const auto& names, int value) {
        const auto index = static_cast<std::size_t>(value);
        return value >= 0 && index < names.size() ? std::string(names[index]) : std::to_string(value);
    };
    // A line that begins with a comma has no category byte and counts as having 0, which gives
    // 0xe0. The subtraction is done on an unsigned value and then cut to one byte.
    const auto category = static_cast<char>(static_cast<unsigned char>(comma[0] == 0 ? '\0' : line[0]) - 32);
    // The byte "*" is 42, and 42 - 32 is a line feed, which the listing writes as "\r\n" like any
    // other.
    std::string listing = category == '\n' ? "\r\n" : std::string(1, category);
    // Only the first byte of the field counts, so "10" sets the dash as "1" does. The index is
    // always inside the line, because seven more commas follow the second.
    const int dash = line[comma[1] + 1] == '1' ? 27 : 0;
    // The cast wraps the lowered rank to 16 bits, so -32768 with the dash set gives 32741.
    listing += "," + std::to_string(static_cast<std::int16_t>(number(1) - dash)) + ",";
    // The three texts and the count are copied as one piece. Its length cannot go below zero: the
    // seventh comma is at least five bytes after the second, so at least two bytes remain after
    // the three skipped, as in a line of nothing but commas.
    listing += line.substr(comma[1] + 3, comma[6] - (comma[1] + 3));
    listing += "," + name_or_number(unit_names, number(7)) + "," + name_or_number(mark_names, number(8)) + ",";
    listing += line.substr(comma[8] + 1);
    return listing;
}

// The fixed starting state makes the numbers the same on each run, so a failing round can be
// repeated.
struct random_numbers {
    std::uint32_t state = 2027;
    std::uint32_t below(std::uint32_t bound)
    {
        // The sum wraps modulo 2^32. The upper 16 bits are used because the low bits of such a
        // generator repeat after short cycles; the result is below 65536 even for a larger bound,
        // and a bound of 0 would divide by zero.
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    }
    // Mostly one of the first `common` choices, those of the common form.
    template <typename T, std::size_t N>
    const T& pick(const T (&choices)[N], std::size_t common = N)
    {
        // Three draws in four take one of the first `common` entries and the fourth takes any
        // entry, so the order of a table decides how often its values come up.
        return choices[below(4) != 0 ? below(static_cast<std::uint32_t>(common)) : below(N)];
    }
};

// Item lines of every form: fields of the common forms at their edges, each
// unit and mark, texts and notes of every length around the spans, and
// fields of other forms among them, so that each line's neighbours and the
// end of a block come in every mix.
std::string item_lines(random_numbers& random, std::size_t count)
{
    // The first five are the common ones. The bytes ")" and "+" stand on either side of "*", the
    // byte that is lowered to a line feed, which is itself among the rarer ones.
    static const char* const categories[] = {"a", "j", "+", ")", "\x10", "\xff", "5", "*", "", "ab", ","};
    // The first nine are plain one- and two-digit ranks, with 26 and 27 on either side of the
    // point where a set dash gives -1 or 0. Among the others, "/" and ":" are the bytes just
    // before "0" and just after "9", for digit tests that are off by one.
    static const char* const ranks[] = {"0", "1", "9", "10", "26", "27", "99", "00", "05", "",
                                        " 3", "-3", "+4", "100", "7x", "x", "70000", "1 ", "1:", ":", "/5"};
    static const char* const dashes[] = {"0", "1", "1", "x", "2", "", "10"};
    static const char* const counts[] = {"0", "174", "", "-5", "40000"};
    // The first six have names; the rest print as numbers or have to be read by the general rules
    // for numbers, as " 2" and "5 " do.
    static const char* const units[] = {"0", "1", "2", "3", "4",  "5", "6", "9", "",    "-1",
                                        "12", " 2", "x", "5 ", "/", ":", "1-2", "3+4"};
    static const char* const marks[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "13", "14", "15",
                                        "", "-2", "x", "/", ":", "2-", "4+4"};
    static const std::size_t text_sizes[] = {0, 1, 5, 16, 20, 40, 48, 50, 54, 56, 57, 58, 60, 64, 70};
    static const std::size_t notes_sizes[] = {0, 1, 31, 32, 33, 63, 64, 65, 127, 128, 129, 200,
                                              254, 255, 256, 257, 258, 300, 400};
    // The texts are drawn from bytes without a comma, so they do not shift the fields after them.
    // The notes may hold commas, as those come after the ninth.
    const auto bytes = [&](std::size_t size, std::string_view from) {
        std::string text;
        for (std::size_t i = 0; i < size; ++i)
            text += from[random.below(static_cast<std::uint32_t>(from.size()))];
        return text;
    };
    std::string lines;
    for (std::size_t i = 0; i < count; ++i) {
        std::string line = std::string(random.pick(categories, 5)) + "," + random.pick(ranks, 9) + "," +
                           random.pick(dashes, 5);
        for (int text = 0; text < 3; ++text)
            line += "," + bytes(random.pick(text_sizes) / (1 + random.below(3)), "tx ~");
        // The first operand has to be a std::string, because two character pointers cannot be
        // added.
        line += std::string(",") + random.pick(counts) + "," + random.pick(units, 6) + "," + random.pick(marks, 10) +
                ",";
        line += bytes(random.pick(notes_sizes, 15), random.below(4) == 0 ? "n,\t" : "nm \t");
        // About one line in twenty is cut at a random place, down to nothing at the shortest, so
        // lines lacking some of the nine commas stand among the whole ones. The line holds at
        // least its commas here, so the bound is not 0.
        if (random.below(20) == 0)
            line.resize(random.below(static_cast<std::uint32_t>(line.size())));
        lines += line + "\n";
    }
    return lines;
}

std::string listed_items(std::string_view lines)
{
    std::string listing;
    // Every line must end with a line feed, as item_lines sees to. Without one, find gives npos,
    // and npos + 1 is 0, so the loop would start over.
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = lines.find('\n', start);
        listing += listed_item(lines.substr(start, end - start)) + "\r\n";
        start = end + 1;
    }
    return listing;
}

TEST(ListingForms, ListTheBaselineFirst)
{
    // An assertion that stops the test, since the next line reads the first form.
    ASSERT_FALSE(listing_forms().empty());
    EXPECT_EQ(std::string(listing_forms()[0].name), "baseline");
}

// Each form of the lister, on item lines of every form, in blocks of a
// few sizes, so that lines stand at every distance from a block's end.
TEST(ListingForms, ListItemLinesOfEveryFormAsTheRulesHaveThem)
{
    // Made once, outside the rounds, so that each round goes on in the sequence and gets 3000 new
    // lines.
    random_numbers random;
    const std::string front = ten_categories + "\n";
    const std::string listed_front = listed_categories + "\r\n";
    for (int round = 0; round < 4; ++round) {
        const std::string lines = item_lines(random, 3000);
        // Worked out from the very lines that were drawn, and once per round, since all forms and
        // block sizes must give the same listing.
        const std::string expected = listed_front + listed_items(lines);
        for (const auto& form : listing_forms()) {
            for (const std::size_t block_size : {std::size_t{1024}, std::size_t{4096}, sys::block_size}) {
                SCOPED_TRACE(std::string(form.name) + ", round " + std::to_string(round) + ", blocks of " +
                             std::to_string(block_size));
                EXPECT_TRUE(same_bytes(expected, listed_by(form, front + lines, block_size)));
            }
        }
    }
}

// Lines of the common form at the edges of each of its fields, one by one.
TEST(ListingForms, ListTheCommonFormAtTheEdgesOfEachField)
{
    std::vector<std::string> lines;
    // All ranks of one or two digits, with and without the dash, so the listed ranks run from -27
    // to 99. Here 26 with the dash gives -1, and 27 gives 0.
    for (int rank = 0; rank < 100; ++rank)
        for (const char* dash : {"0", "1"})
            lines.push_back("b," + std::to_string(rank) + "," + dash + ",x,y,z,3,1,0,n\t");
    // Units 0 to 5 have names and 6 to 9 print as numbers, while marks 0 to 9 all have names, so
    // both outcomes come up next to each other.
    for (int unit = 0; unit <= 9; ++unit)
        for (int mark = 0; mark <= 9; ++mark)
            lines.push_back("c,5,0,x,y,z,3," + std::to_string(unit) + "," + std::to_string(mark) + ",n\t");
    // The count's comma from byte 10 to past the first chunk.
    for (std::size_t texts = 0; texts <= 60; ++texts)
        lines.push_back("d,12,1," + std::string(texts, 't') + ",y,z,4,2,3,notes");
    for (std::size_t notes = 0; notes <= 300; ++notes)
        lines.push_back("e,7,0,x,y,z,9,5,9," + std::string(notes, 'n'));
    // Six commas in the first chunk, then bytes that would pass for a unit
    // and a mark after the count's comma; and the count's comma last in it.
    lines.push_back("f,3,0," + std::string(58, 'x') + "1,2,3,4,5,6,7,8,9,n");
    // The 12 bytes before the nines and the 51 nines put the comma at byte 63, the last of a chunk
    // of 64, so the unit and the mark begin the next chunk.
    lines.push_back("f,3,0,x,y,z," + std::string(51, '9') + ",2,3,n");
    std::string csv = ten_categories + "\n";
    std::string expected = listed_categories + "\r\n";
    for (const auto& line : lines) {
        csv += line + "\n";
        expected += listed_item(line) + "\r\n";
    }
    for (const auto& form : listing_forms()) {
        SCOPED_TRACE(form.name);
        EXPECT_TRUE(same_bytes(expected, listed_by(form, csv)));
    }
}

// The lister's own listing of the example lines, by the rules above, so
// that the rules hold what the table of the examples holds.
TEST(ListingForms, TheRulesGiveTheExamplesListings)
{
    for (const auto& row : item_cases) {
        // listed_item takes a line without its line feed and the comparison adds "\r\n" back, so
        // rows that do not end in a line feed cannot be used; the row with NUL bytes is left out
        // as well.
        if (row.line.empty() || row.line.back() != '\n' || row.line.find('\0') != std::string::npos)
            continue;
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(same_bytes(row.listing, listed_item(row.line.substr(0, row.line.size() - 1)) + "\r\n"));
    }
}

} // namespace
} // namespace todo
