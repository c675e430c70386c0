// Converts and lists a generated 1.4 file of over 200 MB and checks the
// results by their shape, and that memory stays flat however large the file.

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/generate.hpp"
#include "common/files.hpp"
#include "test_support.hpp"

namespace todo {
namespace {

using test::run_program;
using test::scratch_dir;

// 16 MiB, a small part of the 200 MB file, so a program that held its whole input would go over
// it.
constexpr long max_peak_kib = 16 * 1024;
constexpr long growth_allowed_kib = 1024;

// Writes a 1.4 file (the false) of at least `size` bytes and returns its record count, from which
// the callers work out the expected lines. The fixed seed gives repeated runs the same records.
// The file is closed even when the flush failed, and either failure throws.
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
    // The last byte of the previous block. When a CR ends one block and its line feed begins the
    // next, block[i - 1] does not exist for i == 0 and this stands in for it.
    char before = '\0';
    std::size_t size = 0;
    // A negative result is raised to 0, so a failed read ends the loop as the end of the data
    // does, and the lines not read are then lacking from the count.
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
    // An empty file leaves the starting '\0' here, so it also counts as not ending with CR LF.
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
    // The report's name goes first: peak_memory gets the report, then the program to run, then
    // that program's arguments.
    command.insert(command.begin(), report);
    const auto result = run_program(PEAK_MEMORY_PATH, command, stdout_file);
    EXPECT_EQ(result.status, 0) << result.err;
    return std::stol(test::read_file(report));
}

// Both sizes use the same three names in one folder, so the second call replaces the files of the
// first. The steps depend on each other: csvlist lists the file vaskel has just made.
soak_result convert_and_list(const scratch_dir& dir, std::uint64_t size)
{
    const auto old_file = dir.path("old.txt").string();
    const auto new_file = dir.path("new.csv").string();
    const auto listing = dir.path("listing.txt").string();
    const auto records = generate(old_file, size);

    const long vaskel_peak = peak_of(dir, {VASKEL_PATH, old_file, new_file});
    const auto csv = count_crlf_lines(new_file);
    EXPECT_EQ(csv.lines, 10 + 1 + records) << "ten category lines, the empty line, one line per record";
    EXPECT_TRUE(csv.all_end_with_crlf);

    const long csvlist_peak = peak_of(dir, {CSVLIST_PATH, new_file}, listing);
    const auto lines = count_crlf_lines(listing);
    // One line more than the CSV file has, for the empty line that csvlist prints before the
    // categories.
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
    // A hundred times the input may add at most 1 MiB. This catches slow growth that would still
    // fit under the fixed ceiling.
    EXPECT_LE(large.vaskel_peak_kib, small.vaskel_peak_kib + growth_allowed_kib);
    EXPECT_LE(large.csvlist_peak_kib, small.csvlist_peak_kib + growth_allowed_kib);
}

} // namespace
} // namespace todo
