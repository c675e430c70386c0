// The tools when memory runs short: at the start, before the new file is
// made, and later, when a long line or a long record needs more.  The
// preloaded allocation_shim makes the heap run short at a chosen size.

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bench/generate.hpp"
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

// Runs `program` with the shim preloaded and `settings` in its environment.
test::run_result run_with_shim(const std::vector<std::string>& settings, const std::string& program,
                               std::vector<std::string> args, const std::string& stdout_file = {})
{
    std::vector<std::string> command = {"LD_PRELOAD=" ALLOCATION_SHIM_PATH};
    command.insert(command.end(), settings.begin(), settings.end());
    command.push_back(program);
    args.insert(args.begin(), command.begin(), command.end());
    return test::run_program(env, args, stdout_file);
}

test::run_result run_with_heap_limit(std::size_t limit, const std::string& program, std::vector<std::string> args,
                                     const std::string& stdout_file = {})
{
    return run_with_shim({"TODO_HEAP_LIMIT=" + std::to_string(limit)}, program, std::move(args), stdout_file);
}

// What a run asked of the heap, as the shim reports it.
struct heap_requests {
    unsigned long requests = 0;
    unsigned long reallocations = 0;
};

heap_requests requests_in(const std::string& report)
{
    heap_requests counted;
    const std::string text = read_file(report);
    if (std::sscanf(text.c_str(), "requests %lu, reallocations %lu", &counted.requests, &counted.reallocations) != 2)
        ADD_FAILURE() << "no report of the heap's use: " << text;
    return counted;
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

// A shortage, and then the write of what was listed before it failing:
// csvlist tells both, the shortage first.
TEST(OutOfMemory, ThenAFailedWriteIsToldAfterTheShortage)
{
    if (const auto why = why_no_shim(); !why.empty())
        GTEST_SKIP() << why;
    const scratch_dir dir;
    std::string listed_lines;
    for (int i = 0; i < 11; ++i)
        listed_lines += "a:line\r\n";
    const auto csv = dir.write("items.csv", listed_lines + long_text + "\r\n");
    const auto listed = run_with_heap_limit(enough_for_ordinary_files, CSVLIST_PATH, {csv}, "/dev/full");
    EXPECT_EQ(listed.status, 1);
    EXPECT_TRUE(same_bytes("cannot list " + csv + ": out of memory\r\ncannot write standard output\r\n", listed.err));
}

// Heap limits from 64 KiB up by a tenth each, past what the inputs below
// need, so that a shortage meets every place where the tools take memory.
std::vector<std::size_t> rising_heap_limits()
{
    std::vector<std::size_t> limits;
    for (double limit = 64 * 1024; limit < 24 * mebibyte; limit *= 1.1)
        limits.push_back(static_cast<std::size_t>(limit));
    return limits;
}

// What a run must give at any heap limit: all it gives with memory enough,
// or the shortage reported and a beginning of that output kept.
void expect_whole_or_cut_short(const test::run_result& run, const std::string& output, const std::string& whole,
                               const std::string& shortage)
{
    if (run.status == 0) {
        EXPECT_TRUE(same_bytes("", run.err));
        EXPECT_TRUE(same_bytes(whole, output));
        return;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(same_bytes(shortage, run.err));
    EXPECT_TRUE(whole.starts_with(output)) << "the output kept is not a beginning of the whole output";
}

// The vaskel and csvlist programs given, on a 1.4 file and a 1.5 file, at
// each heap limit: every run ends as expect_whole_or_cut_short says.
struct runs_at_limits {
    std::string vaskel;
    std::string csvlist;
    std::string old_data;
    std::string csv_data;
};

void expect_whole_or_cut_short_at(const std::vector<std::size_t>& limits, const runs_at_limits& runs)
{
    const scratch_dir dir;
    const auto old_file = dir.write("old.txt", runs.old_data);
    const auto csv = dir.write("items.csv", runs.csv_data);
    const auto new_file = dir.path("new.csv").string();
    const std::string converted = model::conversion(runs.old_data);
    const std::string listing = model::listing(runs.csv_data);
    for (const std::size_t limit : limits) {
        SCOPED_TRACE("heap limit " + std::to_string(limit));
        test::write_file(new_file, "");
        const auto conversion = run_with_heap_limit(limit, runs.vaskel, {old_file, new_file});
        expect_whole_or_cut_short(conversion, read_file(new_file), converted, "Can't convert oldfile: out of memory");
        const auto listed = run_with_heap_limit(limit, runs.csvlist, {csv});
        expect_whole_or_cut_short(listed, listed.out, listing, "cannot list " + csv + ": out of memory\r\n");
    }
}

TEST(OutOfMemory, EndsEveryRunWithTheWholeOutputOrTheShortageReported)
{
    if (const auto why = why_no_shim(); !why.empty())
        GTEST_SKIP() << why;
    // Long texts held for a dash flag, long notes, and a long line without
    // the fixed fields, between short records.
    const std::string text(3 * mebibyte, 't');
    std::string old_data = "0 Home\r\n1 Work\r\n~\r\n";
    for (int i = 0; i < 3; ++i)
        old_data += "3 B\r\nt1\r\nt2\r\nt3\r\n1 7\r\nab-\r\nnote\r\n~\r\n";
    old_data += "3 B\r\n" + text + "\r\nt2\r\nt3\r\n1 7\r\nab\r\n" + text + "\r\n~\r\n";
    old_data += "2 C\r\nu1\r\nu2\r\nu3\r\n2 9\r\nab\r\n~\r\n";
    // Fixed fields too long for the room the lister keeps for a block, a
    // long line without them, and short item lines.
    std::string csv_data;
    for (int i = 0; i < 11; ++i)
        csv_data += "a:line\r\n";
    csv_data += "d,2,0,t1,t2,t3,7,1,0,buy milk\t\r\n";
    csv_data += "d,2,1," + text + ",t2,t3,7,1,0," + text + "\r\n";
    csv_data += text + "\r\n";
    csv_data += "b,1,1,report,Q4,draft,2,2,0,\r\n";
    expect_whole_or_cut_short_at(rising_heap_limits(), {VASKEL_PATH, CSVLIST_PATH, old_data, csv_data});
}

// The memory vaskel needs comes before it creates the new file, which a
// shortage there must leave as it was: whichever of those requests fails,
// the first or one after it, as the line-feed masks after the reader's
// block, the run either gets over it (a smaller block will do) and
// converts the whole file, or ends with the shortage reported and the new
// file untouched, also where the same request would fail again later.  A
// request that fails later may end the run, with the shortage reported and
// what was converted kept, or be got over.
TEST(OutOfMemory, OfAnyRequestBeforeTheNewFileIsMadeLeavesItAsItWas)
{
    if (const auto why = why_no_shim(); !why.empty())
        GTEST_SKIP() << why;
    const scratch_dir dir;
    const std::string old_file = SOURCE_DIR "/examples/todo.txt";
    const std::string converted = read_file(SOURCE_DIR "/tests/data/todo.csv");
    const std::string kept = "keep me\r\n";
    const auto new_file = dir.path("new.csv").string();
    const auto report = dir.path("report").string();
    const std::string reported = "TODO_ALLOCATION_REPORT=" + report;

    // Where the new file cannot be made, the run ends right after the
    // requests that come before.
    const auto unmade =
        run_with_shim({reported}, VASKEL_PATH, {old_file, dir.path("missing").string() + "/new.csv"});
    ASSERT_EQ(unmade.status, 1);
    ASSERT_TRUE(same_bytes("Can't open newfile", unmade.err));
    const auto before = requests_in(report).requests;
    ASSERT_GT(before, 0u);
    const auto clean = run_with_shim({reported}, VASKEL_PATH, {old_file, new_file});
    ASSERT_EQ(clean.status, 0);
    const auto all = requests_in(report).requests;

    unsigned long ended_untouched = 0;
    for (const char* const stays : {"0", "1"}) {
        for (unsigned long failed = 1; failed <= all; ++failed) {
            SCOPED_TRACE("request " + std::to_string(failed) + " of " + std::to_string(all) + " failing, " +
                         std::to_string(before) + " before the new file is made, its size failing again: " + stays);
            test::write_file(new_file, kept);
            const auto run = run_with_shim(
                {"TODO_FAILED_ALLOCATION=" + std::to_string(failed), std::string("TODO_FAILED_SIZE_STAYS=") + stays},
                VASKEL_PATH, {old_file, new_file});
            if (failed <= before && run.status == 0) {
                EXPECT_TRUE(same_bytes("", run.err));
                EXPECT_TRUE(same_bytes(converted, read_file(new_file)));
            } else if (failed <= before) {
                ++ended_untouched;
                EXPECT_EQ(run.status, 1);
                EXPECT_TRUE(same_bytes("Can't convert oldfile: out of memory", run.err));
                EXPECT_TRUE(same_bytes(kept, read_file(new_file)));
            } else {
                expect_whole_or_cut_short(run, read_file(new_file), converted, "Can't convert oldfile: out of memory");
            }
        }
    }
    // Not every request before the file is made has a smaller stand-in.
    EXPECT_GT(ended_untouched, 0u);
}

// A line held across blocks grows the reader's block; by half each time,
// a line of 32 MiB takes some fourteen reallocations from a block of
// 128 KiB, where growing by a block would take some 250.
TEST(HeapUse, GrowsTheBlockOfALongLineByHalfEachTime)
{
    if (const auto why = why_no_shim(); !why.empty())
        GTEST_SKIP() << why;
    const scratch_dir dir;
    std::string csv;
    for (int i = 0; i < 11; ++i)
        csv += "a:line\r\n";
    csv += std::string(32 * mebibyte, 'x') + "\r\n";
    const auto file = dir.write("long.csv", csv);
    const auto listing = dir.path("listing").string();
    const auto report = dir.path("report").string();
    const auto listed = run_with_shim({"TODO_ALLOCATION_REPORT=" + report}, CSVLIST_PATH, {file}, listing);
    EXPECT_EQ(listed.status, 0);
    EXPECT_TRUE(same_bytes("", listed.err));
    EXPECT_EQ(std::filesystem::file_size(listing), model::listing(csv).size());
    EXPECT_LE(requests_in(report).reallocations, 30u);
}

// A line held across blocks grows a block of memory, the reader's or the
// writer's, by half where the system gives that much, else by just what
// the line needs: a run in which any one request after the start fails
// once (each request after it, of a size just as large, is met) converts
// or lists the whole file.  The start is what a run on a short file asks.
TEST(OutOfMemory, OfOneGrowthForALongLineIsGotOverByGrowingLess)
{
    if (const auto why = why_no_shim(); !why.empty())
        GTEST_SKIP() << why;
    const scratch_dir dir;
    const auto report = dir.path("report").string();
    const std::string reported = "TODO_ALLOCATION_REPORT=" + report;
    std::string categories;
    for (int i = 0; i < 11; ++i)
        categories += "a:line\r\n";
    const std::string line(mebibyte, 'x');
    struct growing_run {
        const char* what;
        std::string program;
        std::string short_data;
        std::string long_data;
        std::string (*whole)(std::string_view);
    };
    const std::vector<growing_run> runs = {
        {"vaskel, a text held for the dash flag", VASKEL_PATH, "0 Home\r\n~\r\n",
         "0 Home\r\n~\r\n3 B\r\n" + line + "\r\nt2\r\nt3\r\n1 7\r\nab-\r\nnote\r\n~\r\n", model::conversion},
        {"csvlist, a line without nine commas", CSVLIST_PATH, categories,
         categories + line + "\r\nb,1,1,report,Q4,draft,2,2,0,\r\n", model::listing},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        const auto input = dir.write("input", run.short_data);
        const auto output = dir.path("output").string();
        const bool converts = run.program == VASKEL_PATH;
        const auto args = converts ? std::vector<std::string>{input, output} : std::vector<std::string>{input};
        const auto stdout_file = converts ? std::string{} : output;
        ASSERT_EQ(run_with_shim({reported}, run.program, args, stdout_file).status, 0);
        const auto start = requests_in(report).requests;
        dir.write("input", run.long_data);
        ASSERT_EQ(run_with_shim({reported}, run.program, args, stdout_file).status, 0);
        const auto all = requests_in(report).requests;
        ASSERT_GT(all, start + 3) << "the long line grows its block a few times";
        const std::string whole = run.whole(run.long_data);
        for (auto failed = start + 1; failed <= all; ++failed) {
            SCOPED_TRACE("request " + std::to_string(failed) + " of " + std::to_string(all) + " failing");
            const auto ran = run_with_shim({"TODO_FAILED_ALLOCATION=" + std::to_string(failed)}, run.program, args,
                                           stdout_file);
            EXPECT_EQ(ran.status, 0);
            EXPECT_TRUE(same_bytes("", ran.err));
            EXPECT_TRUE(same_bytes(whole, read_file(output)));
        }
    }
}

// lbllist takes its one buffer before the first name, and nothing later.
// A run that had no room for it would never get through a name, so each
// run is given a time limit.
TEST(OutOfMemory, StopsLbllistBeforeItListsAnything)
{
    if (const auto why = why_no_shim(); !why.empty())
        GTEST_SKIP() << why;
    const scratch_dir dir;
    const auto out = dir.path("out").string();
    const auto err = dir.path("err").string();
    const std::string disk = SOURCE_DIR "/examples/disk.lbl";
    const std::vector<std::vector<std::string>> name_lists = {{disk}, {disk, SOURCE_DIR "/examples/missing"}, {}};
    for (const std::size_t limit : {std::size_t{0}, std::size_t{64 * 1024}}) {
        for (const auto& names : name_lists) {
            SCOPED_TRACE("heap limit " + std::to_string(limit) + ", " + std::to_string(names.size()) + " names");
            std::vector<std::string> args = {"LD_PRELOAD=" ALLOCATION_SHIM_PATH, "TODO_HEAP_LIMIT=" + std::to_string(limit),
                                             LBLLIST_PATH};
            args.insert(args.end(), names.begin(), names.end());
            test::child_process listed(env, args,
                                       {test::child_stream::file("/dev/null", O_RDONLY),
                                        test::child_stream::file(out, O_WRONLY | O_CREAT | O_TRUNC),
                                        test::child_stream::file(err, O_WRONLY | O_CREAT | O_TRUNC)});
            const auto status = listed.wait(std::chrono::seconds(20));
            ASSERT_TRUE(status.has_value()) << "lbllist did not end";
            if (names.empty()) {
                EXPECT_EQ(*status, 0);
                EXPECT_TRUE(same_bytes("", read_file(err))) << "with no names it needs no memory";
            } else {
                EXPECT_EQ(*status, 1);
                EXPECT_TRUE(same_bytes("out of memory\r\n", read_file(err)));
            }
            EXPECT_TRUE(same_bytes("", read_file(out)));
        }
    }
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

    // Its buffer of 128 KiB is all the heap that lbllist takes.
    for (const std::size_t limit : {std::size_t{150000}, enough_for_ordinary_files}) {
        SCOPED_TRACE("heap limit " + std::to_string(limit));
        const auto labels = run_with_heap_limit(limit, LBLLIST_PATH, {SOURCE_DIR "/examples/disk.lbl"});
        EXPECT_EQ(labels.status, 0);
        EXPECT_TRUE(same_bytes("", labels.err));
        EXPECT_TRUE(same_bytes(SOURCE_DIR "/examples/disk.lbl\tWEEKLY PLANS\r\n", labels.out));
    }
}

// vaskel and csvlist built with the 2 KiB blocks of a DOS program, whose
// data, heap and stack share 64 KiB.
const std::string vaskel_small_blocks = VASKEL_SMALL_BLOCKS_PATH;
const std::string csvlist_small_blocks = CSVLIST_SMALL_BLOCKS_PATH;
constexpr std::size_t small_block_size = SMALL_BLOCK_SIZE;
// Room for a 2 KiB block to read, its masks and the writer's buffer, and
// what a record of the longest lines the 1.4 form allows holds: a small
// part of a DOS program's heap.
constexpr std::size_t small_heap = 8 * 1024;
// About what a DOS program has for its heap.
constexpr std::size_t dos_heap = 24 * 1024;

std::string repeated(std::string_view piece, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

std::string generated_1_4_file(std::uint64_t size)
{
    std::string data;
    text_writer out(test::appending_to(data));
    bench::generate_todo_file(size, 20261221, false, out);
    out.flush();
    return data;
}

// A record of the 1.4 form with the given texts and notes.
std::string record_of(std::string_view text, const std::vector<std::string>& notes)
{
    std::string lines = "3 B\r\n" + std::string(text) + "\r\nt2\r\n" + std::string(text) + "\r\n1 7\r\nab-\r\n";
    for (const auto& note : notes)
        lines += note + "\r\n";
    return lines + "~\r\n";
}

// 1.4 files as they are written: the bundled example, a generated one of
// a megabyte, one whose lines are all as long as the form allows (158
// characters), and one with notes of several KiB.
std::vector<std::pair<std::string, std::string>> ordinary_1_4_files()
{
    const std::string longest(158, 'x');
    const std::string longest_note = std::string(100, 'n') + "~~" + std::string(56, 'n');
    std::string longest_lines;
    for (int digit = 0; digit < 10; ++digit)
        longest_lines += std::to_string(digit) + " " + std::string(156, static_cast<char>('a' + digit)) + "\r\n";
    longest_lines += "~\r\n";
    for (int i = 0; i < 40; ++i)
        longest_lines += "3 B" + std::string(155, 'r') + "\r\n" + longest + "\r\n" + longest + "\r\n" + longest +
                         "\r\n1 " + std::string(156, '7') + "\r\nab-" + std::string(155, 'd') + "\r\n" +
                         longest_note + "\r\n" + longest_note + "\r\n~\r\n";
    std::string long_notes = "0 Home\r\n~\r\n";
    for (std::size_t size = 1000; size <= 16000; size += 2500)
        long_notes += record_of("t1", {repeated("note ~~ ", size / 8), "short", repeated("x", size)});
    return {
        {"the bundled example", read_file(SOURCE_DIR "/examples/todo.txt")},
        {"a generated file of a megabyte", generated_1_4_file(1'000'000)},
        {"lines as long as the form allows", longest_lines},
        {"notes of several KiB", long_notes},
    };
}

// vaskel with small blocks converts `old_data` in `heap` bytes of heap,
// and csvlist with small blocks lists what it wrote in as much; both give
// their whole output.
void expect_converted_and_listed_whole(const scratch_dir& dir, const std::string& old_data, std::size_t heap)
{
    const auto old_file = dir.write("old.txt", old_data);
    const auto new_file = dir.path("new.csv").string();
    const auto converted = run_with_heap_limit(heap, vaskel_small_blocks, {old_file, new_file});
    EXPECT_EQ(converted.status, 0);
    EXPECT_TRUE(same_bytes("", converted.err));
    const std::string csv = model::conversion(old_data);
    EXPECT_TRUE(same_bytes(csv, read_file(new_file)));

    const auto csv_file = dir.write("items.csv", csv);
    const auto listed = run_with_heap_limit(heap, csvlist_small_blocks, {csv_file});
    EXPECT_EQ(listed.status, 0);
    EXPECT_TRUE(same_bytes("", listed.err));
    EXPECT_TRUE(same_bytes(model::listing(csv), listed.out));
}

// What vaskel writes for them holds item lines of several KiB, and of
// texts as long as the 1.4 lines.
TEST(SmallBlocks, ConvertAndListOrdinaryFilesInAFewKiBOfHeap)
{
    if (const auto why = why_no_shim(); !why.empty())
        GTEST_SKIP() << why;
    const scratch_dir dir;
    for (const auto& [name, old_data] : ordinary_1_4_files()) {
        SCOPED_TRACE(name);
        ASSERT_GT(old_data.size(), 0u);
        expect_converted_and_listed_whole(dir, old_data, small_heap);
    }
}

TEST(SmallBlocks, StreamNotesFarLongerThanTheHeap)
{
    if (const auto why = why_no_shim(); !why.empty())
        GTEST_SKIP() << why;
    const scratch_dir dir;
    const std::string note = repeated("ab~~c ", 200'000);
    expect_converted_and_listed_whole(dir, "0 Home\r\n~\r\n" + record_of("t1", {note, "last"}) + record_of("t1", {}),
                                      small_heap);
}

// A record's texts are held until its sixth line gives the dash flag, and
// a line without the nine commas of an item until its end: one longer than
// the heap ends the run as out of memory, and what came before it stays.
TEST(SmallBlocks, EndALineLongerThanTheHeapAsOutOfMemoryAndKeepWhatCameBefore)
{
    if (const auto why = why_no_shim(); !why.empty())
        GTEST_SKIP() << why;
    const scratch_dir dir;
    const std::string too_long(4 * dos_heap, 't');
    std::string before = "0 Home\r\n1 Work\r\n~\r\n";
    for (int i = 0; i < 200; ++i)
        before += record_of("t" + std::to_string(i), {"note " + std::to_string(i)});
    const std::string after = record_of("t1", {"note"});
    const auto old_file = dir.write("old.txt", before + record_of(too_long, {}) + after);
    const auto new_file = dir.path("new.csv").string();
    const auto converted = run_with_heap_limit(dos_heap, vaskel_small_blocks, {old_file, new_file});
    EXPECT_EQ(converted.status, 1);
    EXPECT_TRUE(same_bytes("Can't convert oldfile: out of memory", converted.err));
    EXPECT_TRUE(same_bytes(model::conversion(before), read_file(new_file)));

    const std::string listed_before = model::conversion(before);
    for (const std::string& long_line : {too_long, "a,1,0," + too_long + ",t2,t3,7,1,0,note"}) {
        SCOPED_TRACE(long_line.size() > too_long.size() ? "long texts" : "no commas");
        const auto csv = dir.write("items.csv", listed_before + long_line + "\r\n" + model::conversion(after));
        const auto listed = run_with_heap_limit(dos_heap, csvlist_small_blocks, {csv});
        EXPECT_EQ(listed.status, 1);
        EXPECT_TRUE(same_bytes("cannot list " + csv + ": out of memory\r\n", listed.err));
        EXPECT_TRUE(same_bytes(model::listing(listed_before), listed.out));
    }
}

// Heap limits from nothing up by a tenth each to past what the inputs
// below need, so that a shortage meets every place where the tools with
// small blocks take memory.
TEST(SmallBlocks, EndEveryRunWithTheWholeOutputOrTheShortageReported)
{
    if (const auto why = why_no_shim(); !why.empty())
        GTEST_SKIP() << why;
    const std::string text(3 * small_block_size, 't');
    const std::string note = repeated("ab~~c ", 2 * small_block_size);
    std::string old_data = "0 Home\r\n1 Work\r\n~\r\n";
    for (int i = 0; i < 100; ++i)
        old_data += record_of("t" + std::to_string(i), {"note " + std::to_string(i)});
    old_data += record_of(text, {note, note}) + record_of("t1", {}) + "1 7\r\n";
    const std::string csv_data = model::conversion(old_data) + text + "\r\n" + "a,1,0," + text + ",t2,t3,7,1,0,n\r\n" +
                                 "b,1,1,report,Q4,draft,2,2,0,\r\n";
    const runs_at_limits runs = {vaskel_small_blocks, csvlist_small_blocks, old_data, csv_data};
    std::vector<std::size_t> limits = {0, 256, 1024};
    for (double limit = 2048; limit < 4 * dos_heap; limit *= 1.1)
        limits.push_back(static_cast<std::size_t>(limit));
    expect_whole_or_cut_short_at(limits, runs);

    // The largest limit holds all of it.
    const scratch_dir dir;
    const auto new_file = dir.path("new.csv").string();
    EXPECT_EQ(run_with_heap_limit(limits.back(), runs.vaskel, {dir.write("old.txt", old_data), new_file}).status, 0);
    EXPECT_EQ(run_with_heap_limit(limits.back(), runs.csvlist, {dir.write("items.csv", csv_data)}).status, 0);
}

} // namespace
} // namespace todo
