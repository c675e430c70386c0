// The block loop against a tool that records each call it is given, so
// that the order of the calls is pinned for lines within a block, over
// two and three blocks, at the end of the data, after a read error and
// after a failed write; and the room that a stretch of lines claims, for
// the lines that each tool's rule lets write the most.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/dos_text.hpp"
#include "common/line_loop.hpp"
#include "csvlist/listing.hpp"
#include "in_memory.hpp"
#include "items/layout_v14.hpp"
#include "vaskel/conversion.hpp"

namespace todo {
namespace {

// Records the loop's calls with the text each is handed.  A line is begun
// once its first three bytes are in; whole lines are written out as they
// stand, so that a failed write can stop the loop.
class recording_tool {
public:
    explicit recording_tool(text_writer& out) : out_(out) {}

    void start() { calls.emplace_back("start"); }
    bool carries_a_line() const { return carrying_; }
    void continue_line(std::string_view part) { calls.push_back("continue " + std::string(part)); }
    void end_line(line_end end)
    {
        calls.emplace_back(end == line_end::line_feed ? "end at its line feed" : "end at the end of the data");
        carrying_ = false;
    }
    std::size_t whole_lines(text_reader& in, std::size_t start)
    {
        std::size_t lf = 0;
        while (in.next_line_feed(lf)) {
            const auto line = in.text_between(start, lf);
            calls.push_back("whole " + std::string(line));
            out_.put_plain(line);
            start = lf + 1;
        }
        return start;
    }
    bool head_is_in(std::string_view part)
    {
        calls.push_back("head in? " + std::string(part));
        return part.size() >= 3;
    }
    void begin_line(text_reader&, std::string_view head)
    {
        calls.push_back("begin " + std::string(head));
        carrying_ = true;
    }
    void last_line(text_reader&, std::string_view line) { calls.push_back("last " + std::string(line)); }
    void finish() { calls.emplace_back("finish"); }

    std::vector<std::string> calls;

private:
    text_writer& out_;
    bool carrying_ = false;
};

struct walk_case {
    const char* name;
    std::string data;
    std::size_t block_size;
    std::vector<std::string> calls;
};

const std::vector<walk_case> walk_cases = {
    {"nothing", "", 4, {"start", "finish"}},
    {"a line within a block", "ab\n", 4, {"start", "whole ab", "head in? ", "finish"}},
    {"a line over two blocks", "abcde\n", 4,
     {"start", "head in? abcd", "begin abcd", "continue e", "end at its line feed", "head in? ", "finish"}},
    {"a line over three blocks", "abcdefghi\n", 4,
     {"start", "head in? abcd", "begin abcd", "continue efgh", "continue i", "end at its line feed", "head in? ",
      "finish"}},
    {"a line feed that starts a block", "abcd\nef\n", 4,
     {"start", "head in? abcd", "begin abcd", "continue ", "end at its line feed", "whole ef", "head in? ",
      "finish"}},
    {"a head kept for the next block", "ab\ncde\n", 4,
     {"start", "whole ab", "head in? c", "whole cde", "head in? ", "finish"}},
    {"a short last line without a line feed", "ab\ncd", 8, {"start", "whole ab", "head in? cd", "last cd", "finish"}},
    {"a begun last line without a line feed", "abcdef", 4,
     {"start", "head in? abcd", "begin abcd", "continue ef", "end at the end of the data", "finish"}},
};

TEST(WalkLines, CallsTheToolInTheOrderOfItsLines)
{
    for (const auto& row : walk_cases) {
        SCOPED_TRACE(row.name);
        std::string written;
        text_reader in(row.data, row.block_size);
        text_writer out(test::appending_to(written), row.block_size);
        recording_tool tool(out);
        EXPECT_EQ(walk_lines(in, out, tool), run_end::complete);
        EXPECT_EQ(tool.calls, row.calls);
    }
}

// A pipe that holds `data` and then, its writer still open, fails the next
// read at once, as a read error would.
struct failing_pipe {
    explicit failing_pipe(std::string_view data)
    {
        if (::pipe(ends) != 0 || ::write(ends[1], data.data(), data.size()) != static_cast<ssize_t>(data.size()) ||
            ::fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0)
            ADD_FAILURE() << "cannot make the pipe";
    }
    ~failing_pipe()
    {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    failing_pipe(const failing_pipe&) = delete;
    failing_pipe& operator=(const failing_pipe&) = delete;
    int ends[2] = {-1, -1};
};

TEST(WalkLines, NeitherEndsNorFinishesALineAfterAReadError)
{
    const std::vector<walk_case> cases = {
        {"a head kept", "ab\nc", 4, {"start", "whole ab", "head in? c"}},
        {"a line begun", "ab\ncdefg", 4, {"start", "whole ab", "head in? c", "head in? cdefg", "begin cdefg"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const failing_pipe pipe(row.data);
        std::string written;
        text_reader in(pipe.ends[0], row.block_size);
        text_writer out(test::appending_to(written), row.block_size);
        recording_tool tool(out);
        EXPECT_EQ(walk_lines(in, out, tool), run_end::read_failed);
        EXPECT_EQ(tool.calls, row.calls);
        EXPECT_EQ(written, "ab") << "what was done before the error is written";
    }
}

TEST(WalkLines, ReadsNoFurtherBlockAfterAFailedWrite)
{
    // The second whole line makes the writer write out the first, which
    // fails: the read end of a pipe cannot be written.
    const failing_pipe pipe("");
    text_reader in(std::string_view("ab\ncd\nefgh\nij\n"), 4);
    text_writer out(pipe.ends[0], 1);
    recording_tool tool(out);
    EXPECT_EQ(walk_lines(in, out, tool), run_end::write_failed);
    EXPECT_EQ(tool.calls, (std::vector<std::string>{"start", "whole ab", "head in? c", "whole cd", "head in? ef"}));
}

// Each tool's stretch rule, and what a block of its input may begin with
// beyond its own bytes: the converter keeps the head of a line, up to
// three bytes with a CR, until it can tell the line; the lister keeps a CR
// alone, the part of a line whose text is empty.
struct tool_room {
    const char* name;
    stretch_rule rule;
    std::size_t (*reserve)(std::size_t block_size);
    std::size_t kept_before_block;
};

const std::vector<tool_room> tool_rooms = {
    {"vaskel", conversion_stretch(), conversion_reserve, v14::line_head_size},
    {"csvlist", listing_stretch(), listing_reserve, 1},
};

// What the lines of a stretch may write at most, from the rule's own
// terms: a line of n bytes, its line feed counted, writes at most
// per_byte times n and at most per_line more than n.
std::size_t most_written(const stretch_rule& rule, std::size_t line_size)
{
    return std::min(rule.per_byte * line_size, line_size + rule.per_line);
}

bool step(const stretch_rule& rule, const text_reader& in, text_reader::line_feed_cursor& at, std::size_t& lf,
          std::size_t stop)
{
    return rule.steps == line_steps::by_chunk ? in.next_line_feed(at, lf, stop)
                                              : in.next_long_line_feed(at, lf, stop);
}

// Calls `check(at, start)` at every place where a walk through the block
// can stand: after each line feed, and in each chunk that a line runs over.
template <typename Check>
void at_every_place(text_reader& in, Check check)
{
    text_reader::line_feed_cursor at = in.cursor();
    std::size_t start = 0;
    for (;;) {
        check(at, start);
        std::size_t lf = 0;
        if (at.line_feeds == 0 && at.chunk + chunk_size >= in.end())
            return;
        if (in.next_line_feed(at, lf, at.chunk + chunk_size + 1))
            start = lf + 1;
    }
}

// Blocks whose lines write the most for their bytes: every byte a line, or
// a long line and then such lines, so that the first line counts once.
std::vector<std::string> densest_blocks()
{
    return {std::string(450, '\n'), std::string(150, 'x') + std::string(400, '\n'),
            std::string(64, 'x') + std::string(400, '\n'), std::string(63, 'x') + std::string(400, '\n')};
}

TEST(Stretch, ClaimsWhatItsLinesCanWriteAndTheSlackPastIt)
{
    for (const auto& tool : tool_rooms) {
        SCOPED_TRACE(tool.name);
        const stretch_rule& rule = tool.rule;
        for (const auto& block : densest_blocks()) {
            text_reader in(block, block.size());
            ASSERT_TRUE(in.fill(0));
            at_every_place(in, [&](const text_reader::line_feed_cursor& at, std::size_t start) {
                for (std::size_t room = 0; room <= 1200; ++room) {
                    const stretch lines = stretch_for(rule, at, start, in.end(), room);
                    ASSERT_GT(lines.stop, at.chunk) << "the walk goes on";
                    std::size_t written = 0;
                    text_reader::line_feed_cursor walked = at;
                    std::size_t lf = 0;
                    for (std::size_t from = start; step(rule, in, walked, lf, lines.stop); from = lf + 1)
                        written += most_written(rule, lf + 1 - from);
                    ASSERT_GE(lines.room, written + rule.slack)
                        << "at " << start << ", chunk " << at.chunk << ", room " << room;
                    const std::size_t line_part = std::min(at.chunk + chunk_size, in.end()) - start;
                    ASSERT_LE(lines.room, std::max(room, rule.most_room(line_part)))
                        << "at " << start << ", chunk " << at.chunk << ", room " << room;
                }
            });
        }
    }
}

// The lines that write the most for their bytes, in their file: what the
// tool writes for the whole file, and the part of it that the line writes.
struct dense_line_case {
    const char* name;
    bool converted; // else listed
    std::string file;
    std::string written;
    std::string line; // with its line feed
    std::string line_writes;
};

std::vector<dense_line_case> dense_line_cases()
{
    const auto record = [](const std::string& line0, const std::string& line4) {
        return "~\n" + line0 + "\n\n\n\n" + line4 + "\n\n~\n";
    };
    std::string eleven_empty_lines_listed;
    for (int i = 0; i < 11; ++i)
        eleven_empty_lines_listed += "\r\n";
    return {
        {"an empty line 0, an item front", true, record("", "7"), "\r\n1,-64,0,,,,0,7,0,\r\n", "\n", "1,-64,0,"},
        {"a line 0 whose category is a line feed and whose rank is the lowest", true, record("\xd9x\x80", "7"),
         "\r\n\r\n,-192,0,,,,0,7,0,\r\n", "\xd9x\x80\n", "\r\n,-192,0,"},
        {"an empty line 4", true, record("1", ""), "\r\nb,-64,0,,,,0,-48,0,\r\n", "\n", "0,-48,0,"},
        {"a line 4 of the longest count and unit", true, record("1", "\x80x-32768"),
         "\r\nb,-64,0,,,,-32768,-176,0,\r\n", "\x80x-32768\n", "-32768,-176,0,"},
        {"an empty category line", false, "\n", "\r\n\r\n", "\n", "\r\n"},
        {"an empty item line", false, std::string(12, '\n'), "\r\n" + eleven_empty_lines_listed + "\r\n", "\n",
         "\r\n"},
        {"the shortest item line, its category a line feed", false, std::string(11, '\n') + "*,,1,,,,,5,14,\n",
         "\r\n" + eleven_empty_lines_listed + "\r\n,-27,,,,,Always,N,\r\n", "*,,1,,,,,5,14,\n",
         "\r\n,-27,,,,,Always,N,\r\n"},
    };
}

TEST(StretchRule, BoundsWhatTheDensestLinesOfEachToolWrite)
{
    for (const auto& row : dense_line_cases()) {
        SCOPED_TRACE(row.name);
        const std::string written = row.converted ? test::convert_in_memory(row.file) : test::list_in_memory(row.file);
        EXPECT_EQ(written, row.written);
        EXPECT_NE(written.find(row.line_writes), std::string::npos);
        const stretch_rule rule = row.converted ? conversion_stretch() : listing_stretch();
        EXPECT_LE(row.line_writes.size(), most_written(rule, row.line.size()));
    }
}

TEST(Stretch, IsHeldWholeByWhatEachToolReserves)
{
    for (const auto& tool : tool_rooms) {
        SCOPED_TRACE(tool.name);
        for (const std::size_t block_size : {std::size_t{1}, std::size_t{64}, std::size_t{2048}, sys::block_size})
            EXPECT_GE(tool.reserve(block_size), tool.rule.most_room(block_size + tool.kept_before_block))
                << "a stretch that begins with a line of the whole block, blocks of " << block_size;
    }
}

} // namespace
} // namespace todo
