#pragma once
// The expanded listing of a 1.5 CSV item file: category letters in upper
// case, the dash flag folded into the rank, the interval unit and the mark
// spelled out.  It streams: an item line is kept only up to its ninth
// comma, where its fixed fields end, and its notes are copied in bulk.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/dos_text.hpp"

namespace todo {

inline constexpr std::array<std::string_view, 6> unit_names = {
    "Non", "Days", "Weeks", "Months", "Years", "Always"};
inline constexpr std::array<std::string_view, 15> mark_names = {
    "-", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N"};

// The first ten lines of the file are taken as category lines and the
// eleventh as the empty line, whatever they hold.
inline constexpr std::uint64_t category_line_count = 10;

// Each of the nine fixed fields of an item line is followed by a comma.
inline constexpr std::size_t fixed_field_count = 9;

// Writes the listing of line `line_number` (counted from 0) of the file, as
// read: its only line feed, if it has one, is its last byte.
void list_line(std::uint64_t line_number, std::string_view line, text_writer& out);

// Writes one item line in expanded form, e.g. "d,2,0,t1,t2,t3,7,1,0,notes"
// as "D,2,t1,t2,t3,7,Days,-,notes".  A line without the nine commas of the
// fixed fields is written as it stands.
void put_expanded_item(text_writer& out, std::string_view line);

// Writes the whole listing of the 1.5 file that `in` reads, starting with
// its empty line, and flushes `out`.  It stops at the first failed write.
run_end list_text(text_reader& in, text_writer& out);

} // namespace todo
