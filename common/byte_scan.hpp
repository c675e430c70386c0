#pragma once
// Whole-block byte searches that the hot paths use in place of one call per
// line or per field.  SSE2 where the target has it, memchr elsewhere.

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace todo {

// Bit i is set where chunk[i] is a line feed, for the 64 bytes at `chunk`.
inline std::uint64_t line_feed_mask(const char* chunk)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    std::uint64_t mask = 0;
    for (int part = 3; part >= 0; --part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 16 * part));
        mask = (mask << 16) | static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 63; i >= 0; --i)
        mask = (mask << 1) | (chunk[i] == '\n' ? 1u : 0u);
    return mask;
#endif
}

// True when every CR in [data, data + size) is directly followed by a line
// feed within the range.
bool every_cr_before_lf(const char* data, std::size_t size);

// Stores the positions of the first `count` occurrences of `byte` in
// `text` and returns how many there were (at most `count`).
std::size_t find_first_bytes(std::string_view text, char byte, std::size_t* positions, std::size_t count);

} // namespace todo
