// Files over 4 GiB, whose size and places do not fit in 32 bits: each is a
// few bytes of data and a hole, so that it takes no room and, ending its
// data at a 0x1A, no time to read.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "models.hpp"
#include "programs.hpp"

namespace todo {
namespace {

constexpr std::uintmax_t five_gib = std::uintmax_t{5} << 30;
constexpr const char* no_holes = "the temporary folder's file system does not keep holes";

const std::string old_list = "0 Home\r\n~\r\n3 B\r\nmilk\r\nbread\r\neggs\r\n1 7\r\nab\r\nbuy milk\r\n~\r\n\x1a";
const std::string item_file = "a:Home\r\n\r\nd,2,0,milk,bread,eggs,7,1,0,buy milk\t\r\n\x1a";

// A file of `size` bytes that begins with `head` and holds zeros after it,
// or nothing when the file system does not keep holes (the test then
// skips rather than fill the disk).
std::string sparse_file(const scratch_dir& dir, const std::string& name, const std::string& head,
                        std::uintmax_t size)
{
    const auto file = dir.write(name, head);
    std::filesystem::resize_file(file, size);
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || static_cast<std::uintmax_t>(status.st_blocks) * 512 > (1u << 20)) {
        std::filesystem::remove(file);
        return {};
    }
    return file;
}

// The first `size` bytes of `file`.
std::string head_of(const std::string& file, std::size_t size)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

TEST(LargeFiles, VaskelRefusesToWriteOverTheOldFile)
{
    const scratch_dir dir;
    const auto big = sparse_file(dir, "big.txt", old_list, five_gib);
    if (big.empty())
        GTEST_SKIP() << no_holes;
    const auto result = run_program(vaskel, {big, big});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(same_bytes(texts::same_file_as_oldfile, result.err));
    EXPECT_EQ(std::filesystem::file_size(big), five_gib);
    EXPECT_TRUE(same_bytes(old_list, head_of(big, old_list.size())));
}

TEST(LargeFiles, LbllistShowsTheLabel)
{
    const scratch_dir dir;
    const auto big = sparse_file(dir, "big.lbl", std::string(120, '-') + "FIVE GIB" + std::string(1, '\0'), five_gib);
    if (big.empty())
        GTEST_SKIP() << no_holes;
    const auto result = run_program(lbllist, {big});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(same_bytes(big + "\tFIVE GIB\r\n", result.out));
    EXPECT_TRUE(same_bytes("", result.err));
}

TEST(LargeFiles, VaskelAndCsvlistReadThemUpToTheFirst0x1A)
{
    const scratch_dir dir;
    const auto big_txt = sparse_file(dir, "big.txt", old_list, five_gib);
    const auto big_csv = sparse_file(dir, "big.csv", item_file, five_gib);
    if (big_txt.empty() || big_csv.empty())
        GTEST_SKIP() << no_holes;

    const auto new_csv = dir.path("new.csv").string();
    const auto converted = run_program(vaskel, {big_txt, new_csv});
    EXPECT_EQ(converted.status, 0);
    EXPECT_TRUE(same_bytes("", converted.err));
    EXPECT_TRUE(same_bytes(model::conversion(old_list), read_file(new_csv)));

    const auto listed = run_program(csvlist, {big_csv});
    EXPECT_EQ(listed.status, 0);
    EXPECT_TRUE(same_bytes("", listed.err));
    EXPECT_TRUE(same_bytes(model::listing(item_file), listed.out));
}

} // namespace
} // namespace todo
