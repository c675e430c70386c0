// The tools when memory runs short: at the start, before the new file is
// made, and later, when a long line or a long record needs more.  The
// preloaded allocation_shim makes the heap run short at a chosen size.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "models.hpp"
#include "test_support.hpp"

namespace todo {
namespace {

using test::read_file;
using test::same_bytes;
using test::scratch_dir;

const std::string env = test::find_program("env");

// Why the shim cannot stand in for the system's heap here, if it cannot.
std::string why_no_shim()
{
#if defined(__SANITIZE_ADDRESS__)
    return "AddressSanitizer brings its own heap";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return "AddressSanitizer brings its own heap";
#endif
#endif
    if (std::getenv("TODO_PROGRAM_RUNNER") != nullptr || test::on_windows())
        return "the programs run under another system or an emulator";
    if (env.empty())
        return "env is not installed";
    return {};
}

test::run_result run_with_heap_limit(std::size_t limit, const std::string& program, std::vector<std::string> args,
                                     const std::string& stdout_file = {})
{
    args.insert(args.begin(),
                {"LD_PRELOAD=" ALLOCATION_SHIM_PATH, "TODO_HEAP_LIMIT=" + std::to_string(limit), program});
    return test::run_program(env, args, stdout_file);
}

constexpr std::size_t mebibyte = 1024 * 1024;
// Far more than the tools need for ordinary files, far less than the long
// lines below.
constexpr std::size_t enough_for_ordinary_files = 32 * mebibyte;
const std::string long_text(64 * mebibyte, 't');

TEST(OutOfMemory, AtTheStartLeavesTheNewFileAsItWas)
{
    if (const auto why = why_no_shim(); !why.empty())
        GTEST_SKIP() << why;
    const scratch_dir dir;
    const std::string kept = "keep me\r\n";
    const auto new_file = dir.write("keep.csv", kept);
    const auto converted = run_with_heap_limit(0, VASKEL_PATH, {SOURCE_DIR "/examples/todo.txt", new_file});
    EXPECT_EQ(converted.status, 1);
    EXPECT_TRUE(same_bytes("Can't convert oldfile: out of memory", converted.err));
    EXPECT_TRUE(same_bytes(kept, read_file(new_file)));

    const std::string csv = SOURCE_DIR "/tests/data/todo.csv";
    const auto listed = run_with_heap_limit(0, CSVLIST_PATH, {csv});
    EXPECT_EQ(listed.status, 1);
    EXPECT_TRUE(same_bytes("cannot list " + csv + ": out of memory\r\n", listed.err));
    EXPECT_TRUE(same_bytes("", listed.out));
}

TEST(OutOfMemory, LaterKeepsWhatWasWrittenBefore)
{
    if (const auto why = why_no_shim(); !why.empty())
        GTEST_SKIP() << why;
    const scratch_dir dir;
    const std::string categories = "0 Home\r\n~\r\n";
    // The record's front is held until its sixth line, so its long text is
    // held whole.
    const auto old_file = dir.write("old.txt", categories + "3 B\r\n" + long_text + "\r\nt2\r\nt3\r\n1 7\r\nab\r\n~\r\n");
    const auto new_file = dir.path("new.csv").string();
    const auto converted = run_with_heap_limit(enough_for_ordinary_files, VASKEL_PATH, {old_file, new_file});
    EXPECT_EQ(converted.status, 1);
    EXPECT_TRUE(same_bytes("Can't convert oldfile: out of memory", converted.err));
    EXPECT_TRUE(same_bytes(model::conversion(categories), read_file(new_file)));

    // A line without the nine commas of an item is held until its end,
    // where it is printed as it stands.
    std::string listed_lines;
    for (int i = 0; i < 11; ++i)
        listed_lines += "a:line\r\n";
    const auto csv = dir.write("items.csv", listed_lines + long_text + "\r\n");
    const auto listed = run_with_heap_limit(enough_for_ordinary_files, CSVLIST_PATH, {csv});
    EXPECT_EQ(listed.status, 1);
    EXPECT_TRUE(same_bytes("cannot list " + csv + ": out of memory\r\n", listed.err));
    EXPECT_TRUE(same_bytes(model::listing(listed_lines), listed.out));
}

TEST(OutOfMemory, IsNotMetByOrdinaryFiles)
{
    if (const auto why = why_no_shim(); !why.empty())
        GTEST_SKIP() << why;
    const scratch_dir dir;
    const auto new_file = dir.path("new.csv").string();
    const auto converted =
        run_with_heap_limit(enough_for_ordinary_files, VASKEL_PATH, {SOURCE_DIR "/examples/todo.txt", new_file});
    EXPECT_EQ(converted.status, 0);
    EXPECT_TRUE(same_bytes(read_file(SOURCE_DIR "/tests/data/todo.csv"), read_file(new_file)));
    const auto listed = run_with_heap_limit(enough_for_ordinary_files, CSVLIST_PATH, {new_file});
    EXPECT_EQ(listed.status, 0);
    EXPECT_TRUE(same_bytes(read_file(SOURCE_DIR "/tests/data/todo.lst"), listed.out));
}

} // namespace
} // namespace todo
