#pragma once
// Turning a 1.4 text file into a 1.5 CSV item file as it streams.  Each
// line is worked on where it stands in the reader's block and its part of
// the 1.5 file written straight into the writer's buffer; a line that runs
// past the end of a block is worked on in parts, so only a record's item
// front (held back until its sixth line gives the dash flag) is ever kept.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/dos_text.hpp"
#include "common/number.hpp"

namespace todo {

// What the rest of a line begun in an earlier block is for.
enum class line_rest : std::uint8_t { none, category_name, text, count, note, ignored };

struct conversion {
    bool in_items = false; // past the first record separator
    int line_index = 0;    // within the current record; stops counting at the first note
    line_rest rest = line_rest::none;
    bool escape_pending = false; // a note's part ended with '~'
    std::int16_t interval_unit = 0;
    number_reader interval_count;
    std::size_t dash_flag_at = 0; // in the held item front
    std::string line_alone;       // a line given to convert_line, with padding
};

// Converts one whole line of the 1.4 file, as read (a trailing line feed is
// taken off here).
void convert_line(conversion& state, std::string_view line, text_writer& out);

// Writes what the end of the 1.4 file calls for.
void finish_conversion(conversion& state, text_writer& out);

// Converts the whole 1.4 file that `in` reads into `out`, and flushes
// `out`.  It stops at the first failed write; after a failed read what was
// converted before it is flushed.
run_end convert_text(text_reader& in, text_writer& out);

} // namespace todo
