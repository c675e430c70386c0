// What the Windows programs do where Windows differs: cmd.exe passes
// `*.lbl` on as it stands, so lbllist, the one program that takes any
// number of names, expands wildcards itself, while vaskel and csvlist take
// their arguments as they stand; and names beyond the ANSI code page come
// and go as UTF-8.  The rows on names hold on Linux as well.

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models.hpp"
#include "programs.hpp"

namespace todo {
namespace {

const std::string usage = "vaskel: convert todo txt 1.4->1.5\r\nusage: ombrix <old.txt> <new.csv>\r\n";

std::string with_label(const std::string& label)
{
    return std::string(120, '-') + label + std::string(1, '\0');
}

// The order in which the runtime finds the names is the folder's own.
std::vector<std::string> sorted_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(WindowsPrograms, ExpandWildcardsInArguments)
{
    if (!test::on_windows())
        GTEST_SKIP() << "on Linux the shell expands wildcards";
    const scratch_dir dir;
    const auto first = dir.write("first.lbl", with_label("ONE"));
    const auto second = dir.write("second.lbl", with_label("TWO"));
    dir.write("other.txt", with_label("NOT LISTED"));
    const auto result = run_program(lbllist, {dir.path("*.lbl").string(), dir.path("s?cond.lbl").string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(same_bytes("", result.err));
    EXPECT_EQ(sorted_lines(result.out),
              (std::vector<std::string>{first + "\tONE\r", second + "\tTWO\r", second + "\tTWO\r"}));
}

TEST(WindowsPrograms, KeepAWildcardThatMatchesNothing)
{
    if (!test::on_windows())
        GTEST_SKIP() << "on Linux the shell expands wildcards";
    const scratch_dir dir;
    const auto pattern = dir.path("*.none").string();
    const auto result = run_program(lbllist, {pattern});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(same_bytes(pattern + "\t\r\n", result.out));
}

// Expanded, `vaskel *.txt` would convert the first file over the second,
// and `vaskel a.txt *.csv` write over a file that happens to match.
TEST(WindowsPrograms, VaskelAndCsvlistTakeWildcardsAsTheyStand)
{
    if (!test::on_windows())
        GTEST_SKIP() << "on Linux the shell expands wildcards";
    const scratch_dir dir;
    const std::string list = "0 Home\r\n~\r\n";
    const std::string taxes = "a:Taxes\r\n\r\n";
    const auto a = dir.write("a.txt", list);
    const auto b = dir.write("b.txt", "1 Work\r\n~\r\n");
    const auto taxes_file = dir.write("taxes.csv", taxes);

    const auto every_list = run_program(vaskel, {dir.path("*.txt").string()});
    EXPECT_EQ(every_list.status, 1);
    EXPECT_TRUE(same_bytes(usage, every_list.err));

    const auto over_every_csv = run_program(vaskel, {a, dir.path("*.csv").string()});
    EXPECT_EQ(over_every_csv.status, 1);
    EXPECT_TRUE(same_bytes("Can't open newfile", over_every_csv.err));

    const auto pattern = dir.path("*.csv").string();
    const auto listed = run_program(csvlist, {pattern});
    EXPECT_EQ(listed.status, 1);
    EXPECT_TRUE(same_bytes("cannot open " + pattern + "\r\n", listed.err));
    EXPECT_TRUE(same_bytes("", listed.out));

    EXPECT_TRUE(same_bytes(list, read_file(a)));
    EXPECT_TRUE(same_bytes("1 Work\r\n~\r\n", read_file(b)));
    EXPECT_TRUE(same_bytes(taxes, read_file(taxes_file)));
}

// Converts `old_file`, which holds `list`, into `new_file`, and lists that.
void expect_converted_and_listed(const std::string& list, const std::string& old_file, const std::string& new_file)
{
    const auto converted = run_program(vaskel, {old_file, new_file});
    EXPECT_EQ(converted.status, 0);
    EXPECT_TRUE(same_bytes("", converted.err));
    EXPECT_TRUE(same_bytes(model::conversion(list), read_file(new_file)));

    const auto listed = run_program(csvlist, {new_file});
    EXPECT_EQ(listed.status, 0);
    EXPECT_TRUE(same_bytes(model::listing(model::conversion(list)), listed.out));
}

// Names in Cyrillic and in Chinese, which no single ANSI code page holds.
const std::vector<std::string> unicode_stems = {"\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", // Привет
                                                "\xe5\xbe\x85\xe5\x8a\x9e"};                     // 待办

TEST(UnicodeNames, AreOpenedConvertedAndListed)
{
    const std::string list = read_file(SOURCE_DIR "/examples/todo.txt");
    for (const auto& stem : unicode_stems) {
        SCOPED_TRACE(stem);
        const scratch_dir dir;
        const auto old_file = dir.write(stem + ".txt", list);
        expect_converted_and_listed(list, old_file, dir.path(stem + ".csv").string());

        const auto missing = dir.path(stem + "-missing.csv").string();
        const auto not_listed = run_program(csvlist, {missing});
        EXPECT_EQ(not_listed.status, 1);
        EXPECT_TRUE(same_bytes("cannot open " + missing + "\r\n", not_listed.err));
    }
}

TEST(UnicodeNames, AreKnownAsTheSameFile)
{
    const std::string list = "0 Home\r\n~\r\n";
    for (const auto& stem : unicode_stems) {
        SCOPED_TRACE(stem);
        const scratch_dir dir;
        const auto file = dir.write(stem + ".txt", list);
        const auto result = run_program(vaskel, {file, file});
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(same_bytes("Can't open newfile: same file as oldfile", result.err));
        EXPECT_TRUE(same_bytes(list, read_file(file)));
    }
}

TEST(UnicodeNames, AreListedWithTheirLabels)
{
    const scratch_dir dir;
    std::vector<std::string> names;
    std::vector<std::string> expected;
    for (const auto& stem : unicode_stems) {
        names.push_back(dir.write(stem + ".lbl", with_label("LABEL OF " + stem)));
        expected.push_back(names.back() + "\tLABEL OF " + stem + "\r");
    }
    // Windows finds the names itself, which checks that they come back
    // from the system as they went in.
    const auto args = test::on_windows() ? std::vector<std::string>{dir.path("*.lbl").string()} : names;
    const auto result = run_program(lbllist, args);
    EXPECT_EQ(result.status, 0);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted_lines(result.out), expected);
}

// Over the 260 characters of Windows' MAX_PATH, which its wide calls lift
// in the \\?\ form.
TEST(LongNames, AreOpenedConvertedListedAndKnownAsTheSameFile)
{
    const std::string list = read_file(SOURCE_DIR "/examples/todo.txt");
    const std::string long_part(100, 'n');
    const scratch_dir dir;
    const auto folder = dir.path(long_part) / long_part;
    std::filesystem::create_directories(folder);
    const auto old_file = (folder / (long_part + ".txt")).string();
    const auto new_file = (folder / (long_part + ".csv")).string();
    test::write_file(old_file, list);
    ASSERT_GT(new_file.size(), 300u);
    expect_converted_and_listed(list, old_file, new_file);

    const auto onto_itself = run_program(vaskel, {old_file, old_file});
    EXPECT_EQ(onto_itself.status, 1);
    EXPECT_TRUE(same_bytes("Can't open newfile: same file as oldfile", onto_itself.err));
    EXPECT_TRUE(same_bytes(list, read_file(old_file)));
}

} // namespace
} // namespace todo
