#pragma once
// Bytes as the tools take them: a character is a single byte, taken into
// arithmetic as a signed 8-bit value, and a choice between two values may
// be made from a condition's bits rather than with a branch.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace todo {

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

// All bits set where `condition` holds, for choices that the compiler would
// otherwise make with a branch.
inline unsigned all_if(bool condition)
{
    return 0u - static_cast<unsigned>(condition);
}

} // namespace todo
