// What the Windows system layer hands Windows' wide calls for a name: its
// full path in the \\?\ form, read in the code page that the runtime opens
// names in.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/files.hpp"
#include "common/system.hpp"
#include "common/system_windows.hpp"
#include "test_support.hpp"

namespace todo {
namespace {

// The long form of `name`, or "none" when it has none.
std::wstring long_form_of(const std::string& name)
{
    // 64 KiB each, too much for a thread's stack.
    const auto wide = std::make_unique<sys::path_buffer>();
    const auto full = std::make_unique<sys::path_buffer>();
    const wchar_t* const path = sys::long_form(name.c_str(), *wide, *full);
    return path != nullptr ? std::wstring(path) : L"none";
}

TEST(WindowsLongForm, PutsAFullPathAfterTheLongHeadAndAShareAfterItsOwn)
{
    struct name_case {
        const char* name;
        const wchar_t* long_form;
    };
    const std::vector<name_case> cases = {
        {"C:\\lists\\todo.txt", L"\\\\?\\C:\\lists\\todo.txt"},
        {"C:/lists/old/../todo.txt", L"\\\\?\\C:\\lists\\todo.txt"},
        {"\\\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
        {"//server/share/lists/todo.txt", L"\\\\?\\UNC\\server\\share\\lists\\todo.txt"},
        {"\\\\?\\C:\\lists\\todo.txt", L"\\\\?\\C:\\lists\\todo.txt"},
        {"\\\\?\\UNC\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
        {"\\\\.\\NUL", L"\\\\.\\NUL"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(long_form_of(row.name), row.long_form);
    }
}

// Windows' wide calls take 32,767 characters, of which the head of a
// share's long form, \\?\UNC, is kept for any name.
TEST(WindowsLongForm, HoldsNamesUpToThe32KCharactersOfTheWideCalls)
{
    const std::size_t most = 32767 - 7;
    const std::string longest = "C:\\" + std::string(most - 3, 'n');
    EXPECT_EQ(long_form_of(longest), L"\\\\?\\" + std::wstring(longest.begin(), longest.end()));
    for (const std::size_t size : {most + 1, std::size_t{32767}, std::size_t{32768}, std::size_t{40000}}) {
        SCOPED_TRACE(std::to_string(size) + " characters");
        EXPECT_EQ(long_form_of("C:\\" + std::string(size - 3, 'n')), L"none");
    }
}

// A name that the runtime opens in an ANSI code page is the file that the
// same-file check finds by that name, also where its bytes are not UTF-8.
TEST(WindowsLongForm, ReadsANameInTheCodePageThatTheRuntimeOpensItIn)
{
    if (::GetACP() == CP_UTF8)
        GTEST_SKIP() << "the ANSI code page is UTF-8";
    const test::scratch_dir dir;
    // An e with an acute accent in code page 1252, another letter in most
    // others, and never UTF-8.
    const std::string name = dir.path("caf").string() + "\xe9.txt";
    descriptor file(sys::create_for_writing(name.c_str()));
    ASSERT_TRUE(file) << "the name is not in the code page";
    const auto by_descriptor = sys::identity_of(file.get());
    const auto by_name = sys::identity_of(name.c_str());
    ASSERT_TRUE(by_descriptor && by_name);
    EXPECT_TRUE(sys::same_storage(*by_descriptor, *by_name));
    const auto other = sys::identity_of(dir.write("cafe.txt", "").c_str());
    ASSERT_TRUE(other);
    EXPECT_FALSE(sys::same_storage(*by_descriptor, *other));
}

} // namespace
} // namespace todo
