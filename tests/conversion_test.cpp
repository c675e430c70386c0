/*
 * Converts old item data to the new CSV form in memory and compares the result byte for byte at
 * many block sizes, since the place where a block ends must not change the output. Table rows and
 * the 300 KiB lines are checked against expected text given beside them. The later cases build
 * their input by length arithmetic, so that a chosen line straddles a block's end, and compare
 * with the model's conversion or with text built alongside. In the old data a lone tilde line ends
 * the category lines and another closes a record, so `record` gives six lines without either and
 * its callers add both.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/layout_v14.hpp"
#include "models.hpp"
#include "test_support.hpp"

namespace todo {
namespace {

using test::convert_in_memory;
using test::same_bytes;
using namespace std::string_literals;

// A count of zero or less gives an empty string.
std::string repeated(std::string_view piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// A record of six lines whose item line is easy to predict, for cases that
// look at one field only.
std::string record(const std::string& first, const std::string& unit, const std::string& sixth)
{
    // The sixth line gets its line feed even when `sixth` is empty: record("0 A", "1 1", "") is "0
    // A\nt1\nt2\nt3\n1 1\n\n", 18 bytes with six line feeds. Were that last one left out, the
    // separator added by the caller would come as the sixth line and the record would be dropped.
    return first + "\nt1\nt2\nt3\n" + unit + "\n" + sixth + "\n";
}

struct conversion_case {
    const char* name;
    // A row that holds a NUL needs the s suffix on its literals, as a plain literal would end at
    // the first NUL when turned into a string. Where a hex escape is followed by a character that
    // is itself a hex digit, the literal is split, as in "\x1a" "1 Work"; otherwise the digit
    // would be taken into the escape.
    std::string old_data;
    // The fields stand in the order category, rank, dash flag, three texts, count, unit, 0, notes.
    // Count and unit change places on the way: the unit line "1 7" gives "7,1".
    std::string new_data;
};

// The odd results follow from byte arithmetic. A category byte gets 49 added and wraps at 256:
// 0xd9 is 217, and 266 - 256 is 10, a line feed. A rank is its signed byte less 64: Z is 90 and
// gives 26, 0xc1 is -63 and gives -127. A unit is its signed byte less 48: 0x80 is -128 and gives
// -176. An absent byte counts as 0, hence category 1, rank -64 and unit -48 for empty lines. A
// count keeps 16 bits with sign: 70000 - 65536 is 4464, and 32768 becomes -32768.
const std::vector<conversion_case> conversion_cases = {
    {"empty file gives only the empty line", "", "\r\n"},
    {"file without separator gives only category lines", "0 Home\r\n1 Work", "a:Home\r\nb:Work\r\n\r\n"},
    {"category digits 0 and 9 give a and j", "0=Zero\r\n9=Nine\r\n~\r\n", "a:Zero\r\nj:Nine\r\n\r\n"},
    {"separator character of a category line is ignored", "5xName with, comma\n~\n", "f:Name with, comma\r\n\r\n"},
    {"empty category line gives 1:", "\n~\n", "1:\r\n\r\n"},
    {"one-character category line has an empty name", "4\n~\n", "e:\r\n\r\n"},
    {"category byte plus 49 wraps to a line feed", "\xd9x\n~\n", "\r\n:\r\n\r\n"},
    {"the example item line",
     "~\r\n3 B\r\nt1\r\nt2\r\nt3\r\n1 7\r\nab \r\nbuy milk\r\n~~\r\n~\r\n",
     "\r\nd,2,0,t1,t2,t3,7,1,0,buy milk\t~\t\r\n"},
    {"record of exactly six lines ends after the mark", "~\n" + record("0 A", "0 1", "") + "~\n",
     "\r\na,1,0,t1,t2,t3,1,0,0,\r\n"},
    {"rank Z gives 26", "~\n" + record("9 Z", "5 3", "") + "~\n", "\r\nj,26,0,t1,t2,t3,3,5,0,\r\n"},
    {"rank @ gives 0", "~\n" + record("1 @", "1 1", "") + "~\n", "\r\nb,0,0,t1,t2,t3,1,1,0,\r\n"},
    {"one-character first line gives rank -64", "~\n" + record("3", "1 1", "") + "~\n",
     "\r\nd,-64,0,t1,t2,t3,1,1,0,\r\n"},
    {"empty first line", "~\n" + record("", "1 1", "") + "~\n", "\r\n1,-64,0,t1,t2,t3,1,1,0,\r\n"},
    {"unit line 3 12", "~\n" + record("0 A", "3 12", "") + "~\n", "\r\na,1,0,t1,t2,t3,12,3,0,\r\n"},
    {"negative count", "~\n" + record("0 A", "2  -5", "") + "~\n", "\r\na,1,0,t1,t2,t3,-5,2,0,\r\n"},
    {"count is read from position 2 whatever position 1 holds", "~\n" + record("0 A", "1-5", "") + "~\n",
     "\r\na,1,0,t1,t2,t3,5,1,0,\r\n"},
    {"count stops at a non-digit", "~\n" + record("0 A", "1 7x", "") + "~\n", "\r\na,1,0,t1,t2,t3,7,1,0,\r\n"},
    {"no count gives 0", "~\n" + record("0 A", "1 ", "") + "~\n", "\r\na,1,0,t1,t2,t3,0,1,0,\r\n"},
    {"one-character unit line", "~\n" + record("0 A", "4", "") + "~\n", "\r\na,1,0,t1,t2,t3,0,4,0,\r\n"},
    {"count keeps its low 16 bits", "~\n" + record("0 A", "1 70000", "") + "~\n",
     "\r\na,1,0,t1,t2,t3,4464,1,0,\r\n"},
    {"dash at position 2 sets the flag", "~\n" + record("0 A", "1 1", "ab-") + "~\n",
     "\r\na,1,1,t1,t2,t3,1,1,0,\r\n"},
    {"plus at position 2 leaves it clear", "~\n" + record("0 A", "1 1", "ab+") + "~\n",
     "\r\na,1,0,t1,t2,t3,1,1,0,\r\n"},
    {"short sixth line leaves it clear", "~\n" + record("0 A", "1 1", "a-") + "~\n",
     "\r\na,1,0,t1,t2,t3,1,1,0,\r\n"},
    {"high bytes count as signed", "~\n\xb0 \xc1\nt1\nt2\nt3\n\x80 1\n\n~\n",
     "\r\n\xe1,-127,0,t1,t2,t3,1,-176,0,\r\n"},
    {"tilde escapes in notes", "~\n" + record("0 A", "1 1", "") + "~~\nx~,y\nend~\na~b\n~~~~~\n~\n",
     "\r\na,1,0,t1,t2,t3,1,1,0,~\tx,y\tend\tab\t~~\t\r\n"},
    {"empty note lines give one TAB each", "~\n" + record("0 A", "1 1", "") + "\n\n~\n",
     "\r\na,1,0,t1,t2,t3,1,1,0,\t\t\r\n"},
    {"texts are copied without unescaping", "~\n0 A\n~~\na~b\nx~\n1 1\n\n~\n",
     "\r\na,1,0,~~,a~b,x~,1,1,0,\r\n"},
    {"texts longer than eleven characters are kept whole",
     "~\n0 A\nabcdefghijklmnopqrstuvwxyz\n" + std::string(300, 't') + "\nt3\n1 1\n\n~\n",
     "\r\na,1,0,abcdefghijklmnopqrstuvwxyz," + std::string(300, 't') + ",t3,1,1,0,\r\n"},
    {"long note stays one note", "~\n" + record("0 A", "1 1", "") + std::string(10000, 'n') + "\nlast\n~\n",
     "\r\na,1,0,t1,t2,t3,1,1,0," + std::string(10000, 'n') + "\tlast\t\r\n"},
    {"separator after separator gives an empty line", "~\n~\n~\n", "\r\n\r\n\r\n"},
    {"short record gives an empty line", "~\n0 A\nt1\nt2\nt3\n1 1\n~\n" + record("1 B", "1 1", "") + "~\n",
     "\r\n\r\nb,2,0,t1,t2,t3,1,1,0,\r\n"},
    {"separator early in a record ends it", "~\n0 A\n~\n", "\r\n\r\n"},
    {"last record without separator has no line end", "~\n" + record("0 A", "1 1", "") + "note",
     "\r\na,1,0,t1,t2,t3,1,1,0,note\t"},
    {"unfinished last record writes nothing", "~\n0 A\nt1\n", "\r\n"},
    {"CRs inside lines are dropped", "0\r Ho\rme\r\n~\r\n", "a:Home\r\n\r\n"},
    {"0x1A ends the old file", "0 Home\r\n\x1a" "1 Work\r\n", "a:Home\r\n\r\n"},
    {"NUL is kept in texts and notes", "~\n0 A\nt\0x\nt2\nt3\n1 1\n\n\0~\0\n~\n"s,
     "\r\na,1,0,t\0x,t2,t3,1,1,0,\0\0\t\r\n"s},
    {"tilde followed by NUL is not a separator", "~\0\n~\n"s, "\xaf:\r\n\r\n"},
    {"a space after the tilde is not a separator", "~ \n~\n", "\xaf:\r\n\r\n"},
    {"a tilde line with a CR is a separator", "~\r\r\n0 A\r\n~\r\n", "\r\n\r\n"},
    {"count with leading zeros", "~\n" + record("0 A", "1 007", "") + "~\n", "\r\na,1,0,t1,t2,t3,7,1,0,\r\n"},
    {"count 0", "~\n" + record("0 A", "1 0", "") + "~\n", "\r\na,1,0,t1,t2,t3,0,1,0,\r\n"},
    {"count of four digits", "~\n" + record("0 A", "1 1234", "") + "~\n", "\r\na,1,0,t1,t2,t3,1234,1,0,\r\n"},
    {"count 32768 wraps to -32768", "~\n" + record("0 A", "1 32768", "") + "~\n",
     "\r\na,1,0,t1,t2,t3,-32768,1,0,\r\n"},
    {"count with a plus sign", "~\n" + record("0 A", "1 +5", "") + "~\n", "\r\na,1,0,t1,t2,t3,5,1,0,\r\n"},
    {"count minus zero", "~\n" + record("0 A", "1 -0", "") + "~\n", "\r\na,1,0,t1,t2,t3,0,1,0,\r\n"},
    {"count after much white space", "~\n" + record("0 A", "1" + std::string(100, ' ') + "\t12", "") + "~\n",
     "\r\na,1,0,t1,t2,t3,12,1,0,\r\n"},
    {"count right after the unit digit is not read", "~\n" + record("0 A", "17", "") + "~\n",
     "\r\na,1,0,t1,t2,t3,0,1,0,\r\n"},
    {"unit byte that is no digit", "~\n" + record("0 A", "x 5", "") + "~\n", "\r\na,1,0,t1,t2,t3,5,72,0,\r\n"},
    {"unit digit 9", "~\n" + record("0 A", "9 5", "") + "~\n", "\r\na,1,0,t1,t2,t3,5,9,0,\r\n"},
    {"unit byte : past 9 gives 10", "~\n" + record("0 A", ": 5", "") + "~\n", "\r\na,1,0,t1,t2,t3,5,10,0,\r\n"},
    {"unit byte ? gives 15", "~\n" + record("0 A", "? 5", "") + "~\n", "\r\na,1,0,t1,t2,t3,5,15,0,\r\n"},
    {"unit byte / before 0 gives -1", "~\n" + record("0 A", "/ 5", "") + "~\n", "\r\na,1,0,t1,t2,t3,5,-1,0,\r\n"},
    {"category byte wrapping to a line feed in a record", "~\n\xd9 A\nt1\nt2\nt3\n1 1\n\n~\n",
     "\r\n\r\n,1,0,t1,t2,t3,1,1,0,\r\n"},
    {"separator as the fifth line drops the front", "~\n0 A\nt1\nt2\nt3\n~\n" + record("1 B", "1 1", "") + "~\n",
     "\r\n\r\nb,2,0,t1,t2,t3,1,1,0,\r\n"},
    {"separator as the sixth line drops the front", "~\n0 A\nt1\nt2\nt3\n1 1\n~\n", "\r\n\r\n"},
    {"notes around 64 bytes with tildes",
     "~\n" + record("0 A", "1 1", "") + std::string(63, 'a') + "~~b\n" + std::string(64, 'c') + "~\n~" +
         std::string(70, 'd') + "\n" + std::string(62, 'e') + "~x~\n~\n",
     "\r\na,1,0,t1,t2,t3,1,1,0," + std::string(63, 'a') + "~b\t" + std::string(64, 'c') + "\t" +
         std::string(70, 'd') + "\t" + std::string(62, 'e') + "x\t\r\n"},
    {"CRs in texts and notes are dropped", "~\n0\r A\nt\r1\nt2\r\r\nt3\n1 \r1\n\n\rno\rte\r\n~\n",
     "\r\na,1,0,t1,t2,t3,1,1,0,note\t\r\n"},
    {"0x1A in a note ends the file there", "~\n" + record("0 A", "1 1", "") + "ab\x1a" "cd\n~\n",
     "\r\na,1,0,t1,t2,t3,1,1,0,ab\t"},
    {"0x1A in a text leaves the record unfinished", "~\n0 A\nt1\x1a\n", "\r\n"},
    {"last line a lone tilde without line end", "~\n" + record("0 A", "1 1", "") + "~", "\r\na,1,0,t1,t2,t3,1,1,0,\r\n"},
    {"last line of two bytes without line end", "~\n" + record("0 A", "1 1", "") + "ab", "\r\na,1,0,t1,t2,t3,1,1,0,ab\t"},
    {"last line a CR only", "~\n" + record("0 A", "1 1", "") + "\r", "\r\na,1,0,t1,t2,t3,1,1,0,"},
    // Empty lines write the most for each of their bytes: an item front of
    // ten for line 0's one.
    {"many records of empty lines", "~\n" + repeated("\n\n\n\n\n\n~\n", 3000), "\r\n" + repeated("1,-64,0,,,,0,-48,0,\r\n", 3000)},
    {"many empty category lines", repeated("\n", 5000) + "~\n", repeated("1:\r\n", 5000) + "\r\n"},
};

// The parameter is the block size, not the row. GoogleTest puts the instantiation's name in front,
// as BlockSizes/Conversion, so the plain tests below that are also named Conversion form a suite
// of their own and do not use this fixture.
class Conversion : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Conversion, WritesTheExpectedNewFile)
{
    for (const auto& row : conversion_cases) {
        // One test runs the whole table, so the trace is what tells which row failed. It lasts for
        // one turn of the loop.
        SCOPED_TRACE(row.name);
        // An EXPECT lets the rows after a failed one still run.
        EXPECT_TRUE(same_bytes(row.new_data, convert_in_memory(row.old_data, GetParam())));
    }
}

// From one byte, through the few KiB of a DOS program's blocks, to the
// programs' own.
INSTANTIATE_TEST_SUITE_P(BlockSizes, Conversion,
                         ::testing::Values(1, 2, 3, 7, 64, 65, 512, 1024, 2048, 4096, 8192, 64 * 1024, sys::block_size));

TEST(Conversion, KeepsEveryNoteOfAVeryLongRecord)
{
    // More than 65535, so a count of notes held in 16 bits would wrap here, to 4464.
    const int notes = 70000;
    std::string old_data = "~\n" + record("0 A", "1 1", "");
    std::string expected = "\r\na,1,0,t1,t2,t3,1,1,0,";
    for (int i = 0; i < notes; ++i) {
        old_data += "n\n";
        expected += "n\t";
    }
    // The second record shows that the converter is still in step after the long one: its item
    // must begin on a line of its own, with nothing left over from the notes.
    old_data += "~\n" + record("1 B", "2 2", "") + "~\n";
    expected += "\r\nb,2,0,t1,t2,t3,2,2,0,\r\n";
    EXPECT_TRUE(same_bytes(expected, convert_in_memory(old_data)));
}

// Lines longer than a block: texts are held whole until line 5 gives the
// dash flag, notes and category names stream.
struct long_line_case {
    const char* name;
    std::string old_data;
    std::string new_data;
};

// Builds its large strings anew on each call, so they take memory while a test loops over them and
// not for the whole run.
std::vector<long_line_case> long_line_cases()
{
    // 307200 bytes: longer than a 64 KiB block, so the line is cut there, yet shorter than the 320
    // KiB one.
    const std::string text(300 * 1024, 't');
    const std::string note(300 * 1024, 'n');
    const std::string name(300 * 1024, 'c');
    std::string escaped_note;
    std::string unescaped_note;
    for (int i = 0; i < 50000; ++i) {
        // Seven bytes that unescape to five: ~~ gives ~ and ~d gives d. Seven and 512 have no
        // common factor, so with blocks of 512 bytes the cuts fall at each place of the piece in
        // turn, also between the two tildes and between a tilde and the character it escapes.
        escaped_note += "ab~~c~d";
        unescaped_note += "ab~cd";
    }
    // The added x and y make the three texts differ, so that one written twice or in another's
    // place shows up.
    return {
        {"long texts with the dash flag set", "~\n0 A\n" + text + "\n" + text + "x\n" + text + "y\n2 5\nab-\n~\n",
         "\r\na,1,1," + text + "," + text + "x," + text + "y,5,2,0,\r\n"},
        {"long texts dropped by an early separator", "~\n0 A\n" + text + "\n" + text + "\n~\n" + record("1 B", "1 1", "") + "~\n",
         "\r\n\r\nb,2,0,t1,t2,t3,1,1,0,\r\n"},
        {"long texts of an unfinished last record", "~\n0 A\n" + text + "\n" + text + "\n", "\r\n"},
        {"long note", "~\n" + record("0 A", "1 1", "") + note + "\nlast\n~\n",
         "\r\na,1,0,t1,t2,t3,1,1,0," + note + "\tlast\t\r\n"},
        {"long note with escapes", "~\n" + record("0 A", "1 1", "") + escaped_note + "\n~\n",
         "\r\na,1,0,t1,t2,t3,1,1,0," + unescaped_note + "\t\r\n"},
        {"long category name", "3 " + name + "\r\n~\r\n", "d:" + name + "\r\n\r\n"},
        {"long count line", "~\n" + record("0 A", "1" + std::string(300 * 1024, ' ') + "42", "") + "~\n",
         "\r\na,1,0,t1,t2,t3,42,1,0,\r\n"},
    };
}

class LongLines : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LongLines, AreConvertedWhole)
{
    for (const auto& row : long_line_cases()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(same_bytes(row.new_data, convert_in_memory(row.old_data, GetParam())));
    }
}

// At 320 KiB a single text fits in a block but two do not; at 1 MiB the whole data of each row
// fits, the largest being three texts of 300 KiB and a few short lines.
INSTANTIATE_TEST_SUITE_P(BlockSizes, LongLines,
                         ::testing::Values(512, 1024, 2048, 4096, 8192, 64 * 1024, sys::block_size, 320 * 1024,
                                           1024 * 1024));

// A record whose line 0 is begun in the last few bytes of a block, with
// lines 1 to 5 in the next block and that block full: the held front, and
// the place of its dash flag, go on into a block that fills the writer.
// Category lines of one digit, written twice as long as they are read,
// move where the front stands in the writer's room, so that at some of
// them the room runs out while the front is still held.
TEST(Conversion, CarriesAFrontBegunAtABlocksEndIntoAFullBlock)
{
    for (const std::size_t block_size : {std::size_t{4096}, std::size_t{64 * 1024}, sys::block_size}) {
        // A line "0" takes 2 bytes and gives the 4 of "a:" with its CR and line feed, while the
        // filler note below shrinks by the same 2 bytes. Each category line thus moves the front 2
        // bytes on in the output, and a step of four lines moves it 8, over a range of 320 bytes.
        for (std::size_t short_categories = 0; short_categories <= 160; short_categories += 4) {
            // At least 3, the length of "3 A": the padding below subtracts 3 from it unsigned, and
            // a smaller value would wrap to a huge length.
            for (const std::size_t before_end : {3u, 6u}) {
                for (const std::size_t past_end : {0u, 4u}) {
                    SCOPED_TRACE("block size " + std::to_string(block_size) + ", " +
                                 std::to_string(short_categories) + " short category lines, line 0 begun " +
                                 std::to_string(before_end) + " bytes before its end, " + std::to_string(past_end) +
                                 " bytes after");
                    std::string old_data;
                    for (std::size_t i = 0; i < short_categories; ++i)
                        old_data += "0\n";
                    old_data += "0 Home\n~\n" + record("0 A", "1 1", "");
                    const std::string note_end = "\n~\n";
                    // Fills up to `before_end` bytes short of the block's end. With 4096-byte
                    // blocks, no short categories and 3 bytes left, that is 4096 - 3 - 27 - 3 =
                    // 4063 times n. The subtraction is unsigned, so the lines before it must stay
                    // shorter than the smallest block; with 160 short categories they take 347
                    // bytes.
                    old_data +=
                        std::string(block_size - before_end - old_data.size() - note_end.size(), 'n') + note_end;
                    ASSERT_EQ(old_data.size(), block_size - before_end);
                    old_data += "3 A" + std::string(before_end - 3 + past_end, ' ') + "\nt1\nt2\nt3\n2 5\nab-\n";
                    // Whole note lines run past the end of the second block, which keeps that
                    // block full.
                    while (old_data.size() < 2 * block_size + 1024)
                        old_data += "note\n";
                    old_data += "~\n";
                    const std::string converted = convert_in_memory(old_data, block_size);
                    // Checks the carried item against a literal, so that its flag and field order
                    // do not rest on the model alone. The leading CR and line feed end the
                    // filler's item, and "note" shows that the notes follow the front directly.
                    ASSERT_NE(converted.find("\r\nd,1,1,t1,t2,t3,5,2,0,note\t"), std::string::npos);
                    ASSERT_TRUE(same_bytes(model::conversion(old_data), converted));
                }
            }
        }
    }
}

// A record whose held output outgrows the room left in the writer is set
// aside there; line 5 lets it go in the next block, with more than a block
// of notes still to come, for which room is claimed again.
TEST(Conversion, WritesTheNotesAfterAFrontSetAsideIsLetGo)
{
    for (const std::size_t block_size : {std::size_t{320 * 1024}, std::size_t{1024 * 1024}}) {
        SCOPED_TRACE("block size " + std::to_string(block_size));
        const std::string head = "~\n0 A\n";
        const std::string text(block_size - head.size() - 8, 't');
        std::string old_data = head + text + "\nt2\nt3\n2 5\nab-\n";
        std::string new_data = "\r\na,1,1," + text + ",t2,t3,5,2,0,";
        while (old_data.size() < 3 * block_size) {
            // Each note is 8 bytes long and is written as 7, since ~~ becomes ~ and the line feed
            // a TAB, so read and written lengths drift apart over the blocks.
            old_data += "note ~~\n";
            new_data += "note ~\t";
        }
        old_data += "~\n";
        new_data += "\r\n";
        EXPECT_TRUE(same_bytes(new_data, convert_in_memory(old_data, block_size)));
    }
}

// A category line begun at a block's end and carried on through the next
// blocks, at every length up to past twice the writer's buffer, so that
// for one of them its carried part fills the buffer to its very end and
// its line end needs room claimed anew.  Category lines before it, over
// one block or more and cut into fewer or more lines, move where the
// writer stands when it begins.  The line ends with a line feed, or with
// the data.  Only the sanitizers see a write past the buffer.
TEST(Conversion, EndsACarriedCategoryLineThatFillsTheWritersBuffer)
{
    constexpr std::size_t block_size = 64;
    const std::string head = "0 xyz";
    for (const std::size_t blocks : {1u, 2u, 5u}) {
        // Leaves room for `head`, so that "0 xyz" ends exactly at a block's end and whatever is
        // carried begins the next block.
        const std::size_t before = blocks * block_size - head.size();
        for (const std::size_t lines : {1u, 3u, 11u}) {
            std::string old_data;
            for (std::size_t line = 0; line < lines; ++line) {
                // Shares what is left evenly among the lines still to come, and the last takes the
                // remainder, so the sum is exact. For 59 bytes in three lines they take 19, 20 and
                // 20, line feeds included. Such a line writes one byte more than it reads, so 1, 3
                // or 11 lines shift the writer by as many bytes.
                const std::size_t left = before - old_data.size();
                old_data += std::string(line + 1 < lines ? left / (lines - line) - 1 : left - 1, '5') + "\n";
            }
            ASSERT_EQ(old_data.size(), before);
            old_data += head;
            // At 0 nothing is carried but the line's end: the line feed opens the next block, or
            // the data stops just where the block does.
            for (std::size_t carried = 0; carried < 2000; ++carried) {
                // With the empty ending there is neither a line feed nor a separator. The category
                // line still gets its line end, and the empty line follows it, unlike a last
                // record without separator, whose item is left open.
                for (const std::string ending : {"\n~\n", ""}) {
                    SCOPED_TRACE(std::to_string(lines) + " category lines in " + std::to_string(blocks) +
                                 " blocks before, " + std::to_string(carried) + " bytes carried, ended by " +
                                 (ending.empty() ? "the data's end" : "a line feed"));
                    const std::string data = old_data + std::string(carried, 'c') + ending;
                    ASSERT_TRUE(same_bytes(model::conversion(data), convert_in_memory(data, block_size)));
                }
            }
        }
    }
}

// The line is given without its line end. Two tildes are a note holding one escaped tilde, and a
// tilde with a space after it is ordinary text, so neither may end a record.
TEST(RecordSeparator, IsExactlyOneTilde)
{
    EXPECT_TRUE(v14::is_record_separator("~"));
    EXPECT_FALSE(v14::is_record_separator("~~"));
    EXPECT_FALSE(v14::is_record_separator(""));
    EXPECT_FALSE(v14::is_record_separator("~ "));
}

} // namespace
} // namespace todo
