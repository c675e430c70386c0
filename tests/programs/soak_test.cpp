// Converts and lists a generated 1.4 file of over 200 MB and checks the
// results by their shape, and that memory stays flat however large the
// file; then converts and lists files with a single line of 200 MB, which
// must stream in little memory (or, for a record's texts and a line that
// may not be an item line, be held once).

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "generate.hpp"
#include "common/files.hpp"
#include "programs.hpp"

namespace todo {
namespace {

constexpr long max_peak_kib = 4 * 1024;
constexpr long growth_allowed_kib = 1024;
constexpr long long_line_peak_kib = 8 * 1024;

std::uint64_t generate(const std::string& name, std::uint64_t size)
{
    descriptor file(sys::create_for_writing(name.c_str()));
    if (!file)
        throw std::runtime_error("cannot create " + name);
    text_writer out(file.get());
    const auto made = bench::generate_todo_file(size, 20261220, false, out);
    const bool flushed = out.flush();
    if (!close_output(file) || !flushed)
        throw std::runtime_error("cannot write " + name);
    return made.records;
}

struct line_count {
    std::uint64_t lines = 0;
    bool all_end_with_crlf = true;
};

// Counts the lines of a file and checks that each, the last one too, ends
// with CR LF.
line_count count_crlf_lines(const std::string& name)
{
    descriptor file(sys::open_for_reading(name.c_str()));
    line_count count;
    std::array<char, 1 << 16> block{};
    char before = '\0';
    std::size_t size = 0;
    while ((size = static_cast<std::size_t>(std::max<std::ptrdiff_t>(sys::read_some(file.get(), block.data(), block.size()), 0))) > 0) {
        for (std::size_t i = 0; i < size; ++i) {
            if (block[i] == '\n') {
                ++count.lines;
                if ((i == 0 ? before : block[i - 1]) != '\r')
                    count.all_end_with_crlf = false;
            }
        }
        before = block[size - 1];
    }
    if (before != '\n')
        count.all_end_with_crlf = false;
    return count;
}

struct soak_result {
    long vaskel_peak_kib = 0;
    long csvlist_peak_kib = 0;
};

// Runs a program under peak_memory and returns its peak in KiB.
long peak_of(const scratch_dir& dir, std::vector<std::string> command, const std::string& stdout_file = {})
{
    const auto report = dir.path("peak").string();
    command.insert(command.begin(), report);
    const auto result = run_program(PEAK_MEMORY_PATH, command, stdout_file);
    EXPECT_EQ(result.status, 0) << result.err;
    return std::stol(test::read_file(report));
}

soak_result convert_and_list(const scratch_dir& dir, std::uint64_t size)
{
    const auto old_file = dir.path("old.txt").string();
    const auto new_file = dir.path("new.csv").string();
    const auto listing = dir.path("listing.txt").string();
    const auto records = generate(old_file, size);

    const long vaskel_peak = peak_of(dir, {vaskel, old_file, new_file});
    const auto csv = count_crlf_lines(new_file);
    EXPECT_EQ(csv.lines, 10 + 1 + records) << "ten category lines, the empty line, one line per record";
    EXPECT_TRUE(csv.all_end_with_crlf);

    const long csvlist_peak = peak_of(dir, {csvlist, new_file}, listing);
    const auto lines = count_crlf_lines(listing);
    EXPECT_EQ(lines.lines, 1 + 10 + 1 + records);
    EXPECT_TRUE(lines.all_end_with_crlf);
    return {vaskel_peak, csvlist_peak};
}

TEST(Soak, ConvertsAndListsTwoHundredMegabytesInFlatMemory)
{
    const scratch_dir dir;
    const auto small = convert_and_list(dir, 2'000'000);
    const auto large = convert_and_list(dir, 200'000'000);
    std::printf("peak memory, 2 MB / 200 MB: vaskel %ld / %ld KiB, csvlist %ld / %ld KiB\n", small.vaskel_peak_kib,
                large.vaskel_peak_kib, small.csvlist_peak_kib, large.csvlist_peak_kib);
    EXPECT_LT(large.vaskel_peak_kib, max_peak_kib);
    EXPECT_LT(large.csvlist_peak_kib, max_peak_kib);
    EXPECT_LE(large.vaskel_peak_kib, small.vaskel_peak_kib + growth_allowed_kib);
    EXPECT_LE(large.csvlist_peak_kib, small.csvlist_peak_kib + growth_allowed_kib);
}

// A file made of `head`, `piece` written `count` times, and `tail`.
struct repeated_file {
    std::string head;
    std::string piece;
    std::string tail;
};

std::uint64_t size_of(const repeated_file& file, std::uint64_t count)
{
    return file.head.size() + count * file.piece.size() + file.tail.size();
}

void write_repeated(const std::string& name, const repeated_file& file, std::uint64_t count)
{
    descriptor out(sys::create_for_writing(name.c_str()));
    std::string block;
    const std::uint64_t per_block = (1u << 20) / file.piece.size();
    for (std::uint64_t i = 0; i < per_block; ++i)
        block += file.piece;
    bool written = out && sys::write_all(out.get(), file.head.data(), file.head.size());
    for (std::uint64_t left = count; written && left > 0;) {
        const std::uint64_t pieces = std::min(left, per_block);
        written = sys::write_all(out.get(), block.data(), pieces * file.piece.size());
        left -= pieces;
    }
    written = written && sys::write_all(out.get(), file.tail.data(), file.tail.size());
    if (!close_output(out) || !written)
        throw std::runtime_error("cannot write " + name);
}

// The last `size` bytes of a file.
std::string tail_of(const std::string& name, std::size_t size)
{
    std::ifstream file(name, std::ios::binary);
    file.seekg(-static_cast<std::streamoff>(size), std::ios::end);
    std::string bytes(size, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(size));
    return bytes;
}

struct long_line_case {
    const char* name;
    bool lists; // csvlist, else vaskel
    repeated_file in;
    repeated_file out;
    bool held;  // the long line is held whole, so it may take its size in memory
};

const std::string category_lines = "a:Home\r\nb:Work\r\nc:C\r\nd:D\r\ne:E\r\nf:F\r\ng:G\r\nh:H\r\ni:I\r\nj:J\r\n";

const std::vector<long_line_case> long_line_cases = {
    {"a note line", false,
     {"0 Home\r\n~\r\n0 A\r\nt1\r\nt2\r\nt3\r\n1 1\r\nab-\r\n", "ab~~cd ", "\r\n~\r\n"},
     {"a:Home\r\n\r\na,1,1,t1,t2,t3,1,1,0,", "ab~cd ", "\t\r\n"}, false},
    {"a text line", false,
     {"~\r\n0 B\r\n", "text ", "\r\nt2\r\nt3\r\n4 12\r\nab-\r\n~\r\n"},
     {"\r\nb,2,1,", "text ", ",t2,t3,12,4,0,\r\n"}, true},
    {"a category line", false, {"5 ", "name ", "\r\n~\r\n"}, {"f:", "name ", "\r\n\r\n"}, false},
    {"an item line's notes", true,
     {category_lines + "\r\na,1,1,t1,t2,t3,1,1,0,", "note, ~x\t", "\r\n"},
     {"\r\n" + std::string("A:Home\r\nB:Work\r\nC:C\r\nD:D\r\nE:E\r\nF:F\r\nG:G\r\nH:H\r\nI:I\r\nJ:J\r\n") +
          "\r\nA,-26,t1,t2,t3,1,Days,-,",
      "note, ~x\t", "\r\n"},
     false},
    {"an item line without the nine commas", true, {category_lines + "\r\n", "no comma ", "\r\n"},
     {"\r\n" + std::string("A:Home\r\nB:Work\r\nC:C\r\nD:D\r\nE:E\r\nF:F\r\nG:G\r\nH:H\r\nI:I\r\nJ:J\r\n") + "\r\n",
      "no comma ", "\r\n"},
     true},
};

// Writes `count` pieces of the row's long line, runs its tool on them,
// checks the output and returns the tool's peak memory in KiB.
long peak_on_long_line(const scratch_dir& dir, const long_line_case& row, std::uint64_t count)
{
    const auto in = dir.path("in").string();
    const auto out = dir.path("out").string();
    write_repeated(in, row.in, count);
    const long peak = row.lists ? peak_of(dir, {csvlist, in}, out) : peak_of(dir, {vaskel, in, out});
    std::filesystem::remove(in);
    EXPECT_EQ(std::filesystem::file_size(out), size_of(row.out, count));
    const std::string expected_end = row.out.piece + row.out.tail;
    EXPECT_EQ(tail_of(out, expected_end.size()), expected_end);
    std::filesystem::remove(out);
    return peak;
}

TEST(Soak, StreamsLinesOfTwoHundredMegabytesInLittleMemory)
{
    const scratch_dir dir;
    for (const auto& row : long_line_cases) {
        SCOPED_TRACE(row.name);
        const std::uint64_t count = 200'000'000 / row.in.piece.size();
        const long peak = peak_on_long_line(dir, row, count);
        std::printf("peak memory, %s of 200 MB: %ld KiB\n", row.name, peak);
        const long allowed_kib =
            long_line_peak_kib + (row.held ? static_cast<long>(count * row.out.piece.size() / 1024) : 0);
        EXPECT_LE(peak, allowed_kib);
    }
}

// A line longer than a block that may not be an item line is held until
// its end, in the reader's block alone: one of 4 MiB takes no more than
// its size beyond what ordinary files take, where held a second time, as
// room claimed for it whole in the writer's buffer, it would take twice.
TEST(Soak, HoldsALineWithoutTheNineCommasOfFourMebibytesOnce)
{
    const scratch_dir dir;
    const auto found = std::find_if(long_line_cases.begin(), long_line_cases.end(), [](const auto& row) {
        return std::string_view(row.name) == "an item line without the nine commas";
    });
    ASSERT_NE(found, long_line_cases.end());
    const auto& row = *found;
    const std::uint64_t count = 4 * 1024 * 1024 / row.in.piece.size();
    const long peak = peak_on_long_line(dir, row, count);
    std::printf("peak memory, %s of 4 MiB: %ld KiB\n", row.name, peak);
    EXPECT_LE(peak, max_peak_kib + static_cast<long>(count * row.in.piece.size() / 1024));
}

} // namespace
} // namespace todo
