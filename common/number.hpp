#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace todo {

// Reads a decimal number starting at `pos`: white space (space and 0x09 to
// 0x0D) is skipped, then one optional sign, then digits up to the first
// other byte.  No digit gives 0.  The value wraps like a 16-bit signed
// integer, so "70000" reads as 4464.  A position past the end reads as 0.
std::int16_t read_number(std::string_view text, std::size_t pos = 0);

// The byte at `pos`, or 0 past the end of `text`.
inline char byte_at(std::string_view text, std::size_t pos)
{
    return pos < text.size() ? text[pos] : '\0';
}

// A byte taken into arithmetic, as a signed 8-bit value.
inline int signed_byte(char c)
{
    return static_cast<std::int8_t>(c);
}

} // namespace todo
