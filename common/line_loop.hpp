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

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/dos_text.hpp"

namespace todo {

// How a line, or its last part, ends.
enum class line_end : std::uint8_t { line_feed, end_of_data };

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
