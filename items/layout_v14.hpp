#pragma once
// The line-oriented 1.4 text file: category lines up to the first record
// separator, then item records, each ended by a separator.  Lines here come
// without their line feed.

#include <string_view>

#include "common/dos_text.hpp"
#include "items/item_record.hpp"

namespace todo {

// The lines of a record that carry the fixed fields are 0 to 5; from 6 on
// every line is a note.
inline constexpr int first_note_line = 6;

// A line that is exactly "~".
bool is_record_separator(std::string_view line);

// Takes the fields that line `index` (0 to 5) of a record carries.
void take_record_line(item_record& record, int index, std::string_view line);

// Writes a note line (without line feed) with its tilde escapes removed:
// each '~' is dropped and the byte after it is taken as it is.
void put_unescaped(text_writer& out, std::string_view note);

} // namespace todo
