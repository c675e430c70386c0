// Runs the built vaskel and compares the new file, both standard streams
// and the exit status byte for byte.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "end_to_end_tables.hpp"
#include "models.hpp"
#include "programs.hpp"

namespace todo {
namespace {

// Bound to the shared text, so the usage expected here is the one kept with the other messages in
// texts.
const std::string& usage = texts::vaskel_usage;

TEST(Vaskel, ConvertsTheBundledExample)
{
    const scratch_dir dir;
    const auto new_file = dir.path("todo.csv");
    // The new file does not exist before this run, so the test also covers its creation. An exit
    // status of 0 must come with silence on both streams.
    const auto result = run_program(vaskel, {SOURCE_DIR "/examples/todo.txt", new_file.string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(same_bytes("", result.out));
    EXPECT_TRUE(same_bytes("", result.err));
    EXPECT_TRUE(same_bytes(read_file(SOURCE_DIR "/tests/data/todo.csv"), read_file(new_file)));
}

TEST(Vaskel, PrintsUsageForAWrongArgumentCount)
{
    // Two names is the accepted count, so the lists hold zero, one and three. The middle ones sit
    // right beside the valid count, where an off-by-one check would show.
    const std::vector<std::vector<std::string>> argument_lists = {{}, {"a"}, {"a", "b", "c"}};
    for (const auto& args : argument_lists) {
        const scratch_dir dir;
        std::vector<std::string> names;
        // The names are made inside the fresh folder but no file is written there, so the last
        // loop would notice a program that created one before it counted its arguments.
        for (const auto& arg : args)
            names.push_back(dir.path(arg).string());
        const auto result = run_program(vaskel, names);
        EXPECT_EQ(result.status, 1) << args.size() << " arguments";
        EXPECT_TRUE(same_bytes(usage, result.err));
        EXPECT_TRUE(same_bytes("", result.out));
        for (const auto& name : names)
            EXPECT_FALSE(std::filesystem::exists(name)) << name;
    }
}

TEST(Vaskel, FailsWhenTheOldFileCannotBeOpened)
{
    const scratch_dir dir;
    const auto new_file = dir.path("new.csv");
    const auto result = run_program(vaskel, {dir.path("missing.txt").string(), new_file.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(same_bytes(texts::cannot_open_oldfile, result.err));
    // That new.csv is still absent pins the order of work: the old file must be opened before the
    // new one is created, or a mistyped name would leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(new_file));
}

TEST(Vaskel, FailsWhenTheNewFileCannotBeCreated)
{
    const scratch_dir dir;
    const auto old_file = dir.write("old.txt", "0 Home\r\n~\r\n");
    // The folders "no" and "such" are never made, so creating a file below them fails although the
    // old file is fine.
    const auto result = run_program(vaskel, {old_file, dir.path("no/such/folder.csv").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(same_bytes(texts::cannot_open_newfile, result.err));
}

TEST(Vaskel, RefusesToWriteOverTheOldFile)
{
    const std::string contents = "0 Home\r\n~\r\n0 A\r\nt1\r\nt2\r\nt3\r\n1 1\r\n\r\n~\r\n";
    const std::vector<std::string> kinds = {"same name", "hard link", "symbolic link", "dot path"};
    for (const auto& kind : kinds) {
        // A folder for each kind, so that neither a link nor a damaged old.txt from one round
        // reaches the next.
        const scratch_dir dir;
        const auto old_file = dir.write("old.txt", contents);
        // "same name" has no branch below: it keeps this value, and both arguments are then the
        // same string.
        std::string new_file = old_file;
        if (kind == "hard link") {
            new_file = dir.path("hard.csv").string();
            std::filesystem::create_hard_link(old_file, new_file);
        } else if (kind == "symbolic link") {
            new_file = dir.path("soft.csv").string();
            std::filesystem::create_symlink(old_file, new_file);
        } else if (kind == "dot path") {
            // The path is joined without being normalised, so the "." stays in it. The two names
            // differ as strings yet lead to one file, and comparing names alone would miss that.
            new_file = (dir.path(".") / "old.txt").string();
        }
        const auto result = run_program(vaskel, {old_file, new_file});
        EXPECT_EQ(result.status, 1) << kind;
        EXPECT_TRUE(same_bytes(texts::same_file_as_oldfile, result.err)) << kind;
        // Opening the new file with truncation before the check would have emptied the old one, so
        // the message alone is not enough.
        EXPECT_TRUE(same_bytes(contents, read_file(old_file))) << kind;
    }
}

TEST(Vaskel, TakesAFolderAsAnOldFileThatCannotBeOpened)
{
    const scratch_dir dir;
    const std::string kept = "d,2,0,milk,bread,eggs,7,1,0,\r\n";
    const auto new_file = dir.write("keep.csv", kept);
    // An empty name gives the scratch folder itself. On Linux a folder can be opened for reading
    // and only the read fails, yet the message wanted is the one for opening, and keep.csv must
    // not have been emptied by then.
    const auto result = run_program(vaskel, {dir.path("").string(), new_file});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(same_bytes(texts::cannot_open_oldfile, result.err));
    EXPECT_TRUE(same_bytes(kept, read_file(new_file)));
}

TEST(Vaskel, ReportsAReadErrorAndLeavesAnEmptyNewFile)
{
    if (test::on_windows())
        GTEST_SKIP() << "Windows has no file whose read fails at once";
    const scratch_dir dir;
    // Opening /proc/self/mem succeeds and only reading fails, so by then the new file has been
    // emptied. The old contents are there to show it: they must be gone at the end.
    const auto new_file = dir.write("new.csv", "old contents");
    // The first read of a process's own memory, at address 0, fails.
    const auto result = run_program(vaskel, {"/proc/self/mem", new_file});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(same_bytes(texts::cannot_read_oldfile, result.err));
    EXPECT_TRUE(same_bytes("", read_file(new_file)));
}

TEST(Vaskel, ReportsAFullDisk)
{
    const scratch_dir dir;
    // Writes to /dev/full fail for want of space. The empty old file belongs here too, since even
    // that converts to one empty line, so there is still something to write.
    for (const std::string& old_data : {std::string(), std::string("0 Home\r\n~\r\n")}) {
        const auto old_file = dir.write("old.txt", old_data);
        const auto result = run_program(vaskel, {old_file, "/dev/full"});
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(same_bytes(texts::cannot_write_newfile, result.err));
    }
}

TEST(Vaskel, EmptiesAnExistingNewFile)
{
    const scratch_dir dir;
    const auto old_file = dir.write("old.txt", "0 Home\r\n");
    // 5000 bytes are far more than the ten of the result, so without truncation a tail of x would
    // remain after them.
    const auto new_file = dir.write("new.csv", std::string(5000, 'x'));
    const auto result = run_program(vaskel, {old_file, new_file});
    EXPECT_EQ(result.status, 0);
    // The digit 0 becomes the letter a, and the empty line that closes the categories is written
    // even though the old file has no "~" line.
    EXPECT_TRUE(same_bytes("a:Home\r\n\r\n", read_file(new_file)));
}

TEST(Vaskel, TakesTheOldFileFromDevNull)
{
    const scratch_dir dir;
    const auto new_file = dir.path("new.csv");
    const auto result = run_program(vaskel, {test::null_device(), new_file.string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(same_bytes("\r\n", read_file(new_file)));
}

// A file of several read blocks, with CR LF pairs falling on every kind of
// block boundary, converts as the plain model says.
TEST(Vaskel, ConvertsAFileOfManyBlocks)
{
    const std::string old_data = tables::file_of_many_blocks();
    const scratch_dir dir;
    const auto old_file = dir.write("old.txt", old_data);
    const auto new_file = dir.path("new.csv");
    const auto result = run_program(vaskel, {old_file, new_file.string()});
    EXPECT_EQ(result.status, 0);
    // The expected text is computed from the same bytes in memory, so no second copy of the large
    // file has to be kept in step with the generator.
    EXPECT_TRUE(same_bytes(model::conversion(old_data), read_file(new_file)));
}

} // namespace
} // namespace todo
