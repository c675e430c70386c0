// What only the Windows programs do: cmd.exe passes `*.lbl` on as it
// stands, so the programs expand wildcards in their arguments themselves.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace todo {
namespace {

using test::run_program;
using test::same_bytes;
using test::scratch_dir;

const std::string lbllist = LBLLIST_PATH;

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

} // namespace
} // namespace todo
