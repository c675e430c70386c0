#pragma once
// The line-oriented 1.4 text file: category lines up to the first record
// separator, then item records, each ended by a separator.  A record's line
// 0 holds the category digit and at position 2 the rank letter, lines 1 to
// 3 three texts, line 4 the unit digit and from position 2 the count, line
// 5 a '-' at position 2 for the dash flag, and every further line a note.

#include <cstddef>
#include <string_view>

#include "common/number.hpp"

namespace todo::v14 {

// The lines of a record that carry the fixed fields are 0 to 5; from 6 on
// every line is a note.
inline constexpr int first_note_line = 6;

// Enough of a line to tell a separator from other lines and to take the
// byte at position 2.
inline constexpr std::size_t line_head_size = 3;

// A line that is exactly "~".
inline bool is_record_separator(std::string_view line)
{
    return line.size() == 1 && line[0] == '~';
}

inline int category(std::string_view line0)
{
    return signed_byte(byte_at(line0, 0)) - '0';
}
inline int rank(std::string_view line0)
{
    return signed_byte(byte_at(line0, 2)) - '@';
}
inline int interval_unit(std::string_view line4)
{
    return signed_byte(byte_at(line4, 0)) - '0';
}
inline constexpr std::size_t interval_count_position = 2;
inline bool has_dash_flag(std::string_view line5)
{
    return byte_at(line5, 2) == '-';
}
// A note's '~' is dropped and the byte after it taken as it is.
inline constexpr char note_escape = '~';

} // namespace todo::v14
