#pragma once
// The 1.5 CSV item file: category lines "letter:name", one empty line, then
// one item line per item: nine fixed fields each followed by a comma, then
// each note followed by a TAB.  Fields are neither quoted nor escaped.

#include <string_view>

#include "common/dos_text.hpp"
#include "items/item_record.hpp"

namespace todo {

// Writes the 1.5 category line for a 1.4 category line (without its line
// feed): the digit byte plus 49, so '0' gives 'a', a colon, the name from
// position 2, and a line end.
void put_category_line(text_writer& out, std::string_view v14_line);

// Writes the nine fixed fields of an item line; the mark is always 0.
// The texts hold no line feed (they come from lines).
void put_item_front(text_writer& out, const item_record& record);

} // namespace todo
