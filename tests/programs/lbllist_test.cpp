// Runs the built lbllist on files made here and compares standard output,
// standard error and the exit status byte for byte.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lbllist/label.hpp"
#include "end_to_end_tables.hpp"
#include "programs.hpp"

namespace todo {
namespace {

using namespace std::string_literals;

using tables::with_field;

class LabelRow : public ::testing::TestWithParam<tables::label_case> {};

// The line expected is the name as given, a tab, the label and CR LF. For a row with an empty
// label the tab is still there.
TEST_P(LabelRow, PrintsTheNameAndLabelOfEachFile)
{
    const auto& row = GetParam();
    const scratch_dir dir;
    const auto file = dir.write("file", row.file);
    const auto result = run_program(lbllist, {file});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(same_bytes(file + "\t" + row.label + "\r\n", result.out));
    EXPECT_TRUE(same_bytes("", result.err));
}

INSTANTIATE_TEST_SUITE_P(Lbllist, LabelRow, ::testing::ValuesIn(tables::label_cases()), test::row_names());

// No arguments means no files to list, which is a success without output, where csvlist prints its
// usage and fails.
TEST(Lbllist, PrintsNothingWithoutArguments)
{
    const auto result = run_program(lbllist, {});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(same_bytes("", result.out));
    EXPECT_TRUE(same_bytes("", result.err));
}

TEST(Lbllist, ShowsAnEmptyLabelForFilesItCannotRead)
{
    const scratch_dir dir;
    const auto missing = dir.path("missing").string();
    const auto folder = dir.path("").string();
    // All three go into one run, so a file that cannot be read must not stop the ones after it.
    // Each still gets its name and tab.
    const auto result = run_program(lbllist, {missing, folder, test::null_device()});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(same_bytes(missing + "\t\r\n" + folder + "\t\r\n" + test::null_device() + "\t\r\n", result.out));
    EXPECT_TRUE(same_bytes("", result.err));
}

TEST(Lbllist, ListsSeveralFilesInOrderWithoutLeftovers)
{
    const scratch_dir dir;
    // A label of 33 bytes fills its field and has no NUL to end it. The empty one has a NUL first
    // and 32 more bytes after it, so an E in the output means the NUL was passed over.
    const auto long_label = dir.write("long", with_field(std::string(33, 'L')));
    const auto short_label = dir.write("short", with_field("abcdefghij"));
    const auto empty_label = dir.write("empty", with_field("\0"s + std::string(32, 'E')));
    const auto missing = dir.path("missing").string();
    // The long label comes before each shorter, empty or missing one, so an L left in a reused
    // buffer would show in the line after it.
    const auto result = run_program(lbllist, {long_label, short_label, long_label, empty_label, long_label, missing});
    EXPECT_EQ(result.status, 0);
    const std::string long_line = long_label + "\t" + std::string(33, 'L') + "\r\n";
    EXPECT_TRUE(same_bytes(long_line + short_label + "\tabcdefghij\r\n" + long_line + empty_label + "\t\r\n" +
                               long_line + missing + "\t\r\n",
                           result.out));
}

TEST(Lbllist, PrintsALineFeedInANameAsCrLf)
{
    if (test::on_windows())
        GTEST_SKIP() << "a Windows file name cannot hold a line feed";
    const scratch_dir dir;
    const auto file = dir.write("odd\nname", with_field("x"));
    const auto result = run_program(lbllist, {file});
    // The name is not copied byte for byte: its line feed gains a CR just as the one that ends the
    // line does.
    EXPECT_TRUE(same_bytes(dir.path("odd").string() + "\r\nname\tx\r\n", result.out));
}

TEST(Lbllist, ReportsAWriteErrorOnStandardOutput)
{
    const scratch_dir dir;
    const auto file = dir.write("file", with_field("label"));
    // Two lines are lost here, but the message is expected once, and the file that cannot be read
    // adds none of its own.
    const auto result = run_program(lbllist, {file, dir.path("missing").string()}, "/dev/full");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(same_bytes(texts::cannot_write_standard_output, result.err));
}

// Calls label_in_field directly, without a program run. An empty field gives an empty label, and
// 40 bytes without a NUL are cut to 33.
TEST(LabelInField, EndsAtTheFirstNulOrAfterThirtyThreeBytes)
{
    EXPECT_EQ(label_in_field(""), "");
    // The s suffix keeps all five bytes; a plain literal turned into a string would end at the NUL
    // and leave nothing after it to ignore.
    EXPECT_EQ(label_in_field("ab\0cd"s), "ab");
    EXPECT_EQ(label_in_field(std::string(40, 'x')), std::string(33, 'x'));
}

} // namespace
} // namespace todo
