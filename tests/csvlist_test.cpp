// Runs the built csvlist and compares standard output, standard error and
// the exit status byte for byte.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs.hpp"

namespace todo {
namespace {

// Makes lines a to j, as the loop stops before 'k'. They fill the category part of a file, so a
// line added after them is the eleventh, and items start at the twelfth.
std::string ten_categories()
{
    std::string lines;
    for (char c = 'a'; c < 'k'; ++c)
        lines += std::string(1, c) + ":Category\r\n";
    return lines;
}

// The same ten lines as csvlist prints them, with the first letter made a capital.
std::string ten_listed_categories()
{
    std::string lines;
    for (char c = 'A'; c < 'K'; ++c)
        lines += std::string(1, c) + ":Category\r\n";
    return lines;
}

struct listing_case {
    const char* name;
    std::string csv;
    std::string listing;
};

TEST(Csvlist, ListsFilesByTheirLines)
{
    // The output starts with an empty line of its own, and the eleventh line of the file is
    // printed empty whatever it holds. In an item the second and third fields become one: 2,0
    // gives 2 and 1,1 gives -26. The eighth becomes a word (0 Non, 1 Days, 5 Always), and the
    // ninth a letter or a dash (0 gives -, 14 gives N). The literal with 0x1A is in two parts
    // because the b after it would be read as one more hex digit.
    const std::vector<listing_case> cases = {
        {"empty file prints one empty line", "", "\r\n"},
        {"only category lines", ten_categories(), "\r\n" + ten_listed_categories()},
        {"eleventh line printed as an empty line", ten_categories() + "not empty\r\n", "\r\n" + ten_listed_categories() + "\r\n"},
        {"items after the empty line",
         ten_categories() + "\r\nd,2,0,t1,t2,t3,7,1,0,buy milk\t\r\na,1,1,x,y,z,0,5,14,\r\n",
         "\r\n" + ten_listed_categories() + "\r\nD,2,t1,t2,t3,7,Days,-,buy milk\t\r\nA,-26,x,y,z,0,Always,N,\r\n"},
        {"last line without line end", ten_categories() + "\r\na,1,0,x,y,z,0,0,0,n", "\r\n" + ten_listed_categories() + "\r\nA,1,x,y,z,0,Non,-,n"},
        {"empty item line printed unchanged", ten_categories() + "\r\n\r\n", "\r\n" + ten_listed_categories() + "\r\n\r\n"},
        {"0x1A ends the data", "a:x\r\n\x1a" "b:y\r\n", "\r\nA:x\r\n"},
        {"bare line feeds and stray CRs", "a:x\nb:\ry\r\r\n", "\r\nA:x\r\nB:y\r\n"},
        {"empty category line", "\r\nb:y\r\n", "\r\n\r\nB:y\r\n"},
    };
    for (const auto& row : cases) {
        // A failed EXPECT does not stop the loop, so the trace tells which row it came from.
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        const auto file = dir.write("items.csv", row.csv);
        const auto result = run_program(csvlist, {file});
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(same_bytes(row.listing, result.out));
        EXPECT_TRUE(same_bytes("", result.err));
    }
}

TEST(Csvlist, ListsWhatVaskelWritesFromTheExample)
{
    const scratch_dir dir;
    const auto csv = dir.path("todo.csv").string();
    // Without the CSV file there is nothing to list, so a failure here ends the test.
    ASSERT_EQ(run_program(vaskel, {SOURCE_DIR "/examples/todo.txt", csv}).status, 0);
    const auto result = run_program(csvlist, {csv});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(same_bytes(read_file(SOURCE_DIR "/tests/data/todo.lst"), result.out));
    EXPECT_TRUE(same_bytes("", result.err));
}

TEST(Csvlist, ReadsLongLinesAndManyLinesWhole)
{
    std::string csv = ten_categories() + "\r\n";
    std::string listing = "\r\n" + ten_listed_categories() + "\r\n";
    const std::string long_note(5000, 'n');
    // Past 65,536 lines, so that a line counter of 16 bits would wrap.
    for (int i = 0; i < 70000; ++i) {
        const bool long_line = i % 1000 == 0;
        csv += "c,5,0,x,y,z,1,1,0," + (long_line ? long_note : std::to_string(i)) + "\t\r\n";
        listing += "C,5,x,y,z,1,Days,-," + (long_line ? long_note : std::to_string(i)) + "\t\r\n";
    }
    const scratch_dir dir;
    const auto result = run_program(csvlist, {dir.write("big.csv", csv)});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(same_bytes(listing, result.out));
}

TEST(Csvlist, PrintsUsageForAWrongArgumentCount)
{
    const auto none = run_program(csvlist, {});
    EXPECT_EQ(none.status, 1);
    // The usage line repeats the name the program was started by, so the expected text is built
    // from that name.
    EXPECT_TRUE(same_bytes("usage: " + test::argument_zero(csvlist) + " <csv file>\r\n", none.err));
    EXPECT_TRUE(same_bytes("", none.out));

    const auto two = run_program(csvlist, {"a", "b"});
    EXPECT_EQ(two.status, 1);
    EXPECT_TRUE(same_bytes("usage: " + test::argument_zero(csvlist) + " <csv file>\r\n", two.err));
}

TEST(Csvlist, NamesItselfWhenGivenNoProgramName)
{
    if (test::on_windows())
        GTEST_SKIP() << "a Windows program is always given its name";
    const auto result = run_program(csvlist, {}, {}, true);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(same_bytes("usage: csvlist <csv file>\r\n", result.err));
}

// Standard output lacks even the opening empty line, so the file must be opened before anything is
// printed.
TEST(Csvlist, FailsWhenTheFileCannotBeOpened)
{
    const scratch_dir dir;
    const auto missing = dir.path("missing.csv").string();
    const auto result = run_program(csvlist, {missing});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(same_bytes("cannot open " + missing + "\r\n", result.err));
    EXPECT_TRUE(same_bytes("", result.out));
}

// On POSIX systems a folder can often be opened for reading and fails only at the first read. It
// must still be reported as not opened, with no empty line printed before.
TEST(Csvlist, TakesAFolderAsAFileThatCannotBeOpened)
{
    const scratch_dir dir;
    const auto folder = dir.path("").string();
    const auto result = run_program(csvlist, {folder});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(same_bytes("cannot open " + folder + "\r\n", result.err));
    EXPECT_TRUE(same_bytes("", result.out));
}

TEST(Csvlist, ReportsAReadErrorAfterWhatItPrinted)
{
    if (test::on_windows())
        GTEST_SKIP() << "Windows has no file whose read fails at once";
    // The first read of a process's own memory, at address 0, fails.
    const auto result = run_program(csvlist, {"/proc/self/mem"});
    // The opening succeeded, so the empty line is already out when the read fails, and it stays in
    // the expected output.
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(same_bytes("cannot read /proc/self/mem\r\n", result.err));
    EXPECT_TRUE(same_bytes("\r\n", result.out));
}

TEST(Csvlist, ReportsAWriteErrorOnStandardOutput)
{
    const scratch_dir dir;
    // Both listings are short, 2 and 122 bytes, so a buffered write may fail only when it is
    // flushed at the end; the error must still reach the exit status.
    for (const std::string& csv : {std::string(), ten_categories()}) {
        const auto result = run_program(csvlist, {dir.write("items.csv", csv)}, "/dev/full");
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(same_bytes("cannot write standard output\r\n", result.err));
    }
}

} // namespace
} // namespace todo
