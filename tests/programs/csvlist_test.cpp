// Runs the built csvlist and compares standard output, standard error and
// the exit status byte for byte.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "end_to_end_tables.hpp"
#include "programs.hpp"

namespace todo {
namespace {

using tables::ten_categories;
using tables::ten_listed_categories;

// Each row pairs the bytes of a CSV file with the exact listing expected for it.
class ListingRow : public ::testing::TestWithParam<tables::listing_case> {};

TEST_P(ListingRow, ListsFilesByTheirLines)
{
    const auto& row = GetParam();
    const scratch_dir dir;
    const auto file = dir.write("items.csv", row.csv);
    const auto result = run_program(csvlist, {file});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(same_bytes(row.listing, result.out));
    EXPECT_TRUE(same_bytes("", result.err));
}

INSTANTIATE_TEST_SUITE_P(Csvlist, ListingRow, ::testing::ValuesIn(tables::listing_cases()), test::row_names());

TEST(Csvlist, ListsWhatVaskelWritesFromTheExample)
{
    const scratch_dir dir;
    const auto csv = dir.path("todo.csv").string();
    // Stops the test here if the conversion fails, since a listing of a missing or partial file
    // would say nothing about csvlist.
    ASSERT_EQ(run_program(vaskel, {SOURCE_DIR "/examples/todo.txt", csv}).status, 0);
    const auto result = run_program(csvlist, {csv});
    EXPECT_EQ(result.status, 0);
    // The expected listing is a stored file, so a change in what either tool writes for the
    // example shows up here.
    EXPECT_TRUE(same_bytes(read_file(SOURCE_DIR "/tests/data/todo.lst"), result.out));
    EXPECT_TRUE(same_bytes("", result.err));
}

TEST(Csvlist, ReadsLongLinesAndManyLinesWhole)
{
    // The table builds the CSV and its listing together, so the two stay in step.
    const auto file = tables::many_long_and_short_lines();
    const scratch_dir dir;
    const auto result = run_program(csvlist, {dir.write("big.csv", file.csv)});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(same_bytes(file.listing, result.out));
}

// Tries one argument too few and one too many. Neither "a" nor "b" is created: the count has to be
// checked before a file is opened, or an open message would appear in place of the usage.
TEST(Csvlist, PrintsUsageForAWrongArgumentCount)
{
    const auto none = run_program(csvlist, {});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(same_bytes(texts::csvlist_usage(test::argument_zero(csvlist)), none.err));
    EXPECT_TRUE(same_bytes("", none.out));

    const auto two = run_program(csvlist, {"a", "b"});
    EXPECT_EQ(two.status, 1);
    EXPECT_TRUE(same_bytes(texts::csvlist_usage(test::argument_zero(csvlist)), two.err));
}

TEST(Csvlist, NamesItselfWhenGivenNoProgramName)
{
    if (test::on_windows())
        GTEST_SKIP() << "a Windows program is always given its name";
    // The last argument starts the program without even its own name, so the usage text must fall
    // back on the fixed name "csvlist".
    const auto result = run_program(csvlist, {}, {}, true);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(same_bytes(texts::csvlist_usage("csvlist"), result.err));
}

TEST(Csvlist, FailsWhenTheFileCannotBeOpened)
{
    const scratch_dir dir;
    const auto missing = dir.path("missing.csv").string();
    const auto result = run_program(csvlist, {missing});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(same_bytes(texts::cannot_open(missing), result.err));
    // A listing opens with an empty line; standard output must lack even that, so nothing may be
    // printed before the file is open.
    EXPECT_TRUE(same_bytes("", result.out));
}

// On POSIX systems a folder can be opened for reading and fails only when read. The message
// expected is still the one for opening, so the tool has to tell folders apart before it reads and
// before it prints the first empty line.
TEST(Csvlist, TakesAFolderAsAFileThatCannotBeOpened)
{
    const scratch_dir dir;
    const auto folder = dir.path("").string();
    const auto result = run_program(csvlist, {folder});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(same_bytes(texts::cannot_open(folder), result.err));
    EXPECT_TRUE(same_bytes("", result.out));
}

TEST(Csvlist, ReportsAReadErrorAfterWhatItPrinted)
{
    if (test::on_windows())
        GTEST_SKIP() << "Windows has no file whose read fails at once";
    // The first read of a process's own memory, at address 0, fails.
    const auto result = run_program(csvlist, {"/proc/self/mem"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(same_bytes(texts::cannot_read("/proc/self/mem"), result.err));
    // The empty line that opens a listing is printed before the first read, and it must still
    // reach standard output when that read fails.
    EXPECT_TRUE(same_bytes("\r\n", result.out));
}

TEST(Csvlist, ReportsAWriteErrorOnStandardOutput)
{
    const scratch_dir dir;
    // The empty file is the smallest case: its listing is hardly more than the opening line, which
    // may sit in a buffer until the end, so a failure of the last flush has to be noticed too.
    for (const std::string& csv : {std::string(), ten_categories()}) {
        const auto result = run_program(csvlist, {dir.write("items.csv", csv)}, "/dev/full");
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(same_bytes(texts::cannot_write_standard_output, result.err));
    }
}

} // namespace
} // namespace todo
