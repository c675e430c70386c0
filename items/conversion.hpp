#pragma once
// Turning a 1.4 text file into a 1.5 CSV item file, one line at a time, so
// that the converter streams and tests can feed it from memory.

#include <string_view>

#include "common/dos_text.hpp"
#include "items/item_record.hpp"

namespace todo {

struct conversion {
    bool in_items = false; // past the first record separator
    int line_index = 0;    // within the current record; stops counting at the first note
    item_record record;
};

// Converts one line of the 1.4 file, as read (a trailing line feed is
// taken off here).
void convert_line(conversion& state, std::string_view line, text_writer& out);

// Writes what the end of the 1.4 file calls for.
void finish_conversion(const conversion& state, text_writer& out);

// Converts the whole 1.4 file that `in` reads into `out`, and flushes
// `out`.  It stops at the first failed write; after a failed read what was
// converted before it is flushed.
run_end convert_text(text_reader& in, text_writer& out);

} // namespace todo
