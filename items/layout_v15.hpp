#pragma once
// The 1.5 CSV item file: category lines "letter:name", one empty line, then
// one item line per item: nine fixed fields each followed by a comma, then
// each note followed by a TAB.  Fields are neither quoted nor escaped.
// Everything here writes straight into a writer's buffer, each line end
// as DOS text has it.

#include <cstddef>
#include <cstdint>

#include "common/dos_line_end.hpp"
#include "common/number.hpp"

namespace todo::v15 {

// The fixed fields of an item line, in their order, each followed by a
// comma; the notes come after the last.
enum item_field : std::size_t {
    category_field,
    rank_field,
    dash_flag_field,
    text1_field,
    text2_field,
    text3_field,
    count_field,
    unit_field,
    mark_field,
};
inline constexpr std::size_t fixed_field_count = mark_field + 1;

// A byte written as a character is the low 8 bits of the value computed,
// and a line feed so made is written as CR LF.
inline char* write_character(char* out, int value)
{
    return write_dos_character(out, static_cast<char>(static_cast<unsigned char>(value & 0xff)));
}

// The letter of a category line: the 1.4 digit byte plus 49, so '0' gives 'a'.
inline char* write_category_letter(char* out, int digit_byte)
{
    return write_character(out, digit_byte + 49);
}

// The first field of an item line: the category 0 to 9 as 'a' to 'j'.
inline char* write_item_category(char* out, int category)
{
    return write_character(out, category + 'a');
}

inline char* write_number_field(char* out, int value)
{
    out = write_decimal(out, value);
    *out = ',';
    return out + 1;
}

// The mark field, which the converter always writes as 0.
inline char* write_unmarked(char* out)
{
    out[0] = '0';
    out[1] = ',';
    return out + 2;
}

inline constexpr char note_end = '\t';

} // namespace todo::v15
