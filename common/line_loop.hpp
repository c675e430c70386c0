#pragma once
// The loop that both tools run over their input, once the reader has
// masked a block's line feeds: it brings in each block, hands a line begun
// in an earlier block its next part, lets the tool work through the
// block's whole lines where they stand, begins the line that runs past the
// block once its head is in (or keeps it for the next block), and at the
// end of the data finishes the last line.  Where a read may keep waiting
// for the input, what was written goes out before each read, so that the
// output keeps pace with the input.  It stops at the first failed write,
// writes out what was done before a read error, and ends a run whose
// memory ran out as such.  Here too are the walk through a block's whole
// lines, in stretches of room claimed for them, and what a tool and the
// rules of its lines are, which the compiler checks.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/dos_text.hpp"

namespace todo {

// How a line, or its last part, ends.
enum class line_end : std::uint8_t { line_feed, end_of_data };

// How a tool's walk steps from line feed to line feed: a chunk at a time,
// for lines that mostly end in the chunk they start in, or up to three
// chunks at a time, for lines that mostly run over two or three.
enum class line_steps : std::uint8_t { by_chunk, by_three_chunks };

// A tool works through a block's whole lines in stretches: it claims room
// in the writer for as many lines as the room there holds, walks through
// them, and claims again, so that the room it takes follows what its lines
// need, not the size of the block.  Its rule bounds what lines write:
struct stretch_rule {
    std::size_t per_byte; // the most a line writes for each of its bytes, line feed included
    std::size_t per_line; // the most a line writes beyond its own bytes
    std::size_t slack;    // how far past what it wrote a line's helpers may write
    line_steps steps;

    // How far past its stop the walk finds a line feed.
    constexpr std::size_t reach() const
    {
        return steps == line_steps::by_chunk ? text_reader::line_feed_reach : text_reader::long_line_feed_reach;
    }

    // The most room a stretch can need, where at most `line_part` bytes
    // of a line stand in the block before the walk's chunk, and the walk's
    // chunk, while it has line feeds left, starts at most a byte past the
    // line that comes next: the line whose end the walk is looking for
    // counts once, the bytes of the next chunk as many times as they can
    // be lines.
    constexpr std::size_t most_room(std::size_t line_part) const
    {
        return line_part + per_line + per_byte * (2 + reach()) + slack;
    }
};

// Where the walk through a stretch stops (see next_line_feed), and the
// room its lines take.
struct stretch {
    std::size_t stop;
    std::size_t room;
};

// The stretch of the lines from `start` on, the walk standing at `at` in
// a block of `end` bytes, that `room` bytes hold; where they hold less
// than the walk's next chunk, the least stretch, which takes more.
inline stretch stretch_for(const stretch_rule& rule, const text_reader::line_feed_cursor& at, std::size_t start,
                           std::size_t end, std::size_t room)
{
    // Past its line feeds, the walk's chunk holds only the start of the
    // line from `start` on, which counts once; the bytes from `counted` on
    // may be many lines.
    const std::size_t counted = at.line_feeds != 0 ? start : std::min(at.chunk + chunk_size, end);
    const std::size_t fixed = counted - start + rule.per_line + rule.slack;
    const std::size_t reach = rule.reach();
    const auto room_to = [&](std::size_t stop) {
        return fixed + rule.per_byte * (std::min(stop + reach, end) - counted);
    };
    // The walk must be let go on to the next chunk, and find the line
    // feeds left in its own before the stop.
    const std::size_t least = std::max(counted, at.chunk) + 1;
    // How many bytes from `counted` on the room holds as lines.
    const std::size_t held = room > fixed ? (room - fixed) / rule.per_byte : 0;
    std::size_t stop = least;
    if (counted + held >= end)
        stop = end;
    else if (counted + held >= least + reach)
        stop = counted + held - reach;
    stop = std::min(stop, end);
    return {stop, room_to(stop)};
}

// The stretch of the lines from `start` on that the room left in `out`
// holds; where the room holds less than the walk's next chunk, what `out`
// holds is written out first.
inline stretch stretch_in(text_writer& out, const stretch_rule& rule, const text_reader& in,
                          const text_reader::line_feed_cursor& at, std::size_t start)
{
    stretch lines = stretch_for(rule, at, start, in.end(), out.room());
    if (lines.room > out.room()) {
        out.claim(lines.room);
        lines = stretch_for(rule, at, start, in.end(), out.room());
    }
    return lines;
}

// A tool's claim of room in the writer: given how many bytes, it returns
// where they start.
template <typename Claim>
concept room_claim = std::copy_constructible<Claim> && requires(Claim claim, std::size_t room) {
    { claim(room) } -> std::same_as<char*>;
};

// Room claimed for a stretch, and where the walk through it stops.
struct claimed_stretch {
    char* room;
    std::size_t stop;
};

// Not inline, so that the walk, which calls it once a stretch, stays
// inline in the tool's loop; the cursor comes by value, so that no
// reference to the walk's state leaves the loop and it stays in registers.
template <stretch_rule Rule, room_claim Claim>
[[gnu::noinline]] claimed_stretch claim_stretch(text_writer& out, const text_reader& in,
                                                text_reader::line_feed_cursor at, std::size_t start,
                                                Claim claim)
{
    const stretch lines = stretch_in(out, Rule, in, at, start);
    return {claim(lines.room), lines.stop};
}

// The walk through a block's whole lines from `start` on, for a tool whose
// lines `Rule` bounds: it claims room for a stretch of lines through the
// tool's `claim`, steps from line feed to line feed through the reader's
// masks, and where the stretch ends before the block, hands back what was
// written and claims the next.  The tool writes each line at `p`, in the
// room claimed, and leaves `p` where it stopped.
template <stretch_rule Rule, room_claim Claim>
class whole_line_walk {
public:
    whole_line_walk(text_reader& in, text_writer& out, std::size_t start, Claim claim)
        : in_(in), out_(out), claim_(claim), data_(in.data()), at_(in.cursor()), start_(start)
    {
        claim_next();
    }
    whole_line_walk(const whole_line_walk&) = delete;
    whole_line_walk& operator=(const whole_line_walk&) = delete;

    // The next whole line, its line feed stepped past; false where the
    // block holds no more.
    bool next(std::string_view& line)
    {
        std::size_t lf = 0;
        while (!step(lf)) {
            if (stop_ >= in_.end())
                return false;
            out_.commit(p);
            claim_next();
        }
        line = std::string_view(data_ + start_, text_reader::text_end(data_, lf) - start_);
        start_ = lf + 1;
        return true;
    }

    // Hands back what was written and where the walk stands; returns where
    // the rest of the block starts.
    std::size_t end()
    {
        out_.commit(p);
        in_.set_cursor(at_);
        return start_;
    }

    char* p = nullptr;

private:
    bool step(std::size_t& lf)
    {
        if constexpr (Rule.steps == line_steps::by_chunk)
            return in_.next_line_feed(at_, lf, stop_);
        else
            return in_.next_long_line_feed(at_, lf, stop_);
    }
    void claim_next()
    {
        const claimed_stretch next = claim_stretch<Rule>(out_, in_, at_, start_, claim_);
        p = next.room;
        stop_ = next.stop;
    }

    text_reader& in_;
    text_writer& out_;
    Claim claim_;
    const char* data_;
    text_reader::line_feed_cursor at_;
    std::size_t start_;
    std::size_t stop_ = 0;
};

// What each kind of line writes, in each tool: `head` writes the start of
// a line, the whole line or a part of it that holds at least its head;
// `middle` takes a further part of a line that runs past a block; `end`
// writes what ends it; and `whole` a whole line, its head and its end.
// Each writes at `p`, in room claimed for it, and returns where it
// stopped.  `Context` is what else a tool's heads are handed.
template <typename Rule, typename Tool, typename... Context>
concept line_rule = requires(Tool& tool, char* p, std::string_view text, line_end end, Context... context) {
    { Rule::head(tool, p, text, context...) } -> std::same_as<char*>;
    { Rule::middle(tool, text) } -> std::same_as<void>;
    { Rule::end(tool, p, end) } -> std::same_as<char*>;
    { Rule::whole(tool, p, text, context...) } -> std::same_as<char*>;
};

// A tool's work on its lines, which writes as it goes: start() before the
// first block; carries_a_line(), whether a line begun in an earlier block
// goes on in this one; continue_line(part), a further part of that line,
// and end_line(end), its end; whole_lines(in, start), the block's whole
// lines from `start` on, returning where the rest of the block starts;
// head_is_in(part), whether the part of a line that ends the block is
// enough to begin the line, and begin_line(in, part), which begins it, to
// go on in a later block; last_line(in, line), the last line, when the
// data ends without a line feed; and finish(), what the end of the data
// calls for.
template <typename Tool>
concept line_tool = requires(Tool& tool, const Tool& seen, text_reader& in, std::string_view text, line_end end,
                             std::size_t start) {
    tool.start();
    { seen.carries_a_line() } -> std::same_as<bool>;
    tool.continue_line(text);
    tool.end_line(end);
    { tool.whole_lines(in, start) } -> std::same_as<std::size_t>;
    { tool.head_is_in(text) } -> std::same_as<bool>;
    tool.begin_line(in, text);
    tool.last_line(in, text);
    tool.finish();
};

template <line_tool Tool>
run_end walk_lines(text_reader& in, text_writer& out, Tool& tool)
{
    const bool keep_pace = in.may_wait();
    tool.start();
    std::size_t keep_from = 0;
    while (!out.dropping() && (!keep_pace || out.flush()) && in.fill(keep_from)) {
        std::size_t start = 0;
        if (tool.carries_a_line()) {
            std::size_t lf = 0;
            const bool ends_here = in.next_line_feed(lf);
            tool.continue_line(in.text_between(0, ends_here ? lf : in.end()));
            if (!ends_here) {
                keep_from = in.end();
                continue;
            }
            tool.end_line(line_end::line_feed);
            start = lf + 1;
        }
        start = tool.whole_lines(in, start);
        keep_from = start;
        if (const auto part = in.text_between(start, in.end()); tool.head_is_in(part)) {
            tool.begin_line(in, part);
            keep_from = in.end();
        }
    }
    const bool short_of_memory = in.out_of_memory() || out.out_of_memory();
    if (!out.failed() && !in.failed() && !short_of_memory) {
        if (tool.carries_a_line())
            tool.end_line(line_end::end_of_data);
        else if (const auto last = in.text_between(0, in.end()); !last.empty())
            tool.last_line(in, last);
        tool.finish();
    }
    // What was written before a shortage stays, as after a read error.
    const bool flushed = out.flush();
    if (short_of_memory || out.out_of_memory())
        return run_end::out_of_memory;
    if (!flushed)
        return run_end::write_failed;
    return in.failed() ? run_end::read_failed : run_end::complete;
}

} // namespace todo
