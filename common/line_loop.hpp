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
// memory ran out as such.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/dos_text.hpp"

namespace todo {

// How a line, or its last part, ends.
enum class line_end : std::uint8_t { line_feed, end_of_data };

// A tool works through a block's whole lines in stretches: it claims room
// in the writer for as many lines as the room there holds, walks through
// them, and claims again, so that the room it takes follows what its lines
// need, not the size of the block.  Its rule bounds what lines write:
struct stretch_rule {
    std::size_t per_byte; // the most a line writes for each of its bytes, line feed included
    std::size_t per_line; // the most a line writes beyond its own bytes
    std::size_t slack;    // how far past what it wrote a line's helpers may write
    std::size_t reach;    // how far past its stop the tool's walk finds a line feed

    // The most room a stretch can need, where at most `line_part` bytes
    // of a line stand in the block before the walk's chunk, and the walk's
    // chunk, while it has line feeds left, starts at most a byte past the
    // line that comes next: the line whose end the walk is looking for
    // counts once, the bytes of the next chunk as many times as they can
    // be lines.
    constexpr std::size_t most_room(std::size_t line_part) const
    {
        return line_part + per_line + per_byte * (2 + reach) + slack;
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
    const auto room_to = [&](std::size_t stop) {
        return fixed + rule.per_byte * (std::min(stop + rule.reach, end) - counted);
    };
    // The walk must be let go on to the next chunk, and find the line
    // feeds left in its own before the stop.
    const std::size_t least = std::max(counted, at.chunk) + 1;
    // How many bytes from `counted` on the room holds as lines.
    const std::size_t held = room > fixed ? (room - fixed) / rule.per_byte : 0;
    std::size_t stop = least;
    if (counted + held >= end)
        stop = end;
    else if (counted + held >= least + rule.reach)
        stop = counted + held - rule.reach;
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

// `Tool` is a tool's work on its lines, which writes as it goes:
//   start()                      before the first block
//   carries_a_line()             whether a line begun in an earlier block
//                                goes on in this one
//   continue_line(part)          a further part of that line
//   end_line(end)                and its end
//   whole_lines(in, start)       the block's whole lines from `start` on;
//                                returns where the rest of the block starts
//   head_is_in(part)             whether the part of a line that ends the
//                                block is enough to begin the line
//   begin_line(in, part)         begins it, to go on in a later block
//   last_line(in, line)          the last line, when the data ends without
//                                a line feed
//   finish()                     what the end of the data calls for
template <typename Tool>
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
