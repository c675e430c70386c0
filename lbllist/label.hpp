#pragma once
// The label of a file: the text in the 33-byte field at byte offset 120,
// up to the first NUL, or all 33 bytes where the field holds none.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace todo {

inline constexpr std::uint64_t label_offset = 120;
inline constexpr std::size_t label_size = 33;

// What a label is read into; one serves every file in turn.
using label_field = std::array<char, label_size>;

// The label held in the bytes read from the field (at most label_size).
std::string_view label_in_field(std::string_view field);

// The label of the named file, read without translation into `field`;
// empty when the file cannot be opened or read or ends before the field.
// A FIFO without a writer is not waited for: it has no data.
std::string_view read_label(const char* file_name, label_field& field);

} // namespace todo
