#pragma once
// The line-oriented 1.4 text file: category lines up to the first record
// separator, then item records, each ended by a separator.  A record's line
// 0 holds the category digit and at position 2 the rank letter, lines 1 to
// 3 three texts, line 4 the unit digit and from position 2 the count, line
// 5 a '-' at position 2 for the dash flag, and every further line a note,
// where '~' takes the byte after it as it stands.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/byte_scan.hpp"
#include "common/bytes.hpp"

namespace todo::v14 {

// What a line is, from where it stands.
enum class line_kind : std::uint8_t { category, category_and_rank, text, unit_and_count, dash_flag, note };

// The lines of a record that carry the fixed fields, in their order; every
// further line is a note.
inline constexpr std::array<line_kind, 6> fixed_field_lines = {
    line_kind::category_and_rank, line_kind::text,           line_kind::text,
    line_kind::text,              line_kind::unit_and_count, line_kind::dash_flag};
inline constexpr int first_note_line = static_cast<int>(fixed_field_lines.size());

// The kind of line `index` of a record, counted from 0.
constexpr line_kind kind_of_record_line(int index)
{
    return index < first_note_line ? fixed_field_lines[static_cast<std::size_t>(index)] : line_kind::note;
}

// Enough of a line to tell a separator from other lines and to take the
// byte at position 2.
inline constexpr std::size_t line_head_size = 3;

// A line that is exactly "~".
inline bool is_record_separator(std::string_view line)
{
    return line.size() == 1 && line[0] == '~';
}

inline char category_digit(std::string_view category_line)
{
    return byte_at(category_line, 0);
}
inline constexpr std::size_t category_name_position = 2;

inline int category(std::string_view line0)
{
    return signed_byte(byte_at(line0, 0)) - '0';
}
inline int rank(std::string_view line0)
{
    return signed_byte(byte_at(line0, 2)) - '@';
}
inline char unit_digit(std::string_view line4)
{
    return byte_at(line4, 0);
}
inline int interval_unit(std::string_view line4)
{
    return signed_byte(unit_digit(line4)) - '0';
}
inline constexpr std::size_t interval_count_position = 2;
inline bool has_dash_flag(std::string_view line5)
{
    return byte_at(line5, 2) == '-';
}

// A note's '~' is dropped and the byte after it taken as it stands.
inline constexpr char note_escape = '~';

// Copies [from, end) of a note with its escapes taken out.  A '~' that ends
// the range leaves `escape_pending` set, so that the first byte of the next
// range is taken as it stands.  May read and write up to
// copy_unescaped_overrun bytes past the end of both ranges: it copies a
// chunk at a time, and a '~' that ends the range writes nothing of it.
inline constexpr std::size_t copy_unescaped_overrun = chunk_size;
char* copy_unescaped_slowly(char* to, const char* from, const char* end, bool& escape_pending);

// The same, where a note of up to 64 bytes without '~', as most are, is
// one step.
inline char* copy_unescaped(char* to, const char* from, const char* end, bool& escape_pending)
{
    const auto size = static_cast<std::size_t>(end - from);
    if (size <= chunk_size && !escape_pending && (copy_chunk_finding(to, from, note_escape) & first_bits(size)) == 0)
        return to + size;
    return copy_unescaped_slowly(to, from, end, escape_pending);
}

} // namespace todo::v14
