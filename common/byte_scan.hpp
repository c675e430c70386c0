#pragma once
// Whole-block byte work for the hot paths, in place of one call per line or
// per field: the masks of one 64-byte chunk, short copies and searches in
// 16-byte steps.  SSE2 where the target has it, plain loops elsewhere.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace todo {

inline constexpr std::size_t chunk_size = 64;

// Bits 0 to count - 1 set.
inline std::uint64_t first_bits(std::size_t count)
{
    return count >= chunk_size ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// Where the bytes the DOS text stream cares about stand in one chunk: bit i
// describes chunk[i].  `any_end_of_data` only tells whether some 0x1A is in
// the chunk; it is rare enough to be looked for again when it is.
struct chunk_masks {
    std::uint64_t line_feeds;
    std::uint64_t carriage_returns;
    bool any_end_of_data;
};

inline chunk_masks scan_chunk(const char* chunk)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i sub = _mm_set1_epi8('\x1a');
    std::uint64_t line_feeds = 0;
    std::uint64_t carriage_returns = 0;
    __m128i end_of_data = _mm_setzero_si128();
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 16 * part));
        const auto shift = static_cast<unsigned>(16 * part);
        line_feeds |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))} << shift;
        carriage_returns |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)))}
                            << shift;
        end_of_data = _mm_or_si128(end_of_data, _mm_cmpeq_epi8(bytes, sub));
    }
    return {line_feeds, carriage_returns, _mm_movemask_epi8(end_of_data) != 0};
#else
    chunk_masks masks{0, 0, false};
    for (std::size_t i = 0; i < chunk_size; ++i) {
        masks.line_feeds |= std::uint64_t{chunk[i] == '\n'} << i;
        masks.carriage_returns |= std::uint64_t{chunk[i] == '\r'} << i;
        masks.any_end_of_data |= chunk[i] == '\x1a';
    }
    return masks;
#endif
}

// Copies `size` bytes in 16-byte steps, so that a short copy costs no call.
// It may read and write up to 15 bytes past the end of both ranges; long
// runs go to memcpy.
inline char* copy_bytes(char* to, const char* from, std::size_t size)
{
#if defined(__SSE2__)
    if (size <= 128) {
        for (std::size_t i = 0; i < size; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
        return to + size;
    }
#endif
    std::memcpy(to, from, size);
    return to + size;
}

// Copies [from, end) with each '~' dropped and the byte after it taken as it
// stands.  A '~' that ends the range leaves `escape_pending` set, so that the
// first byte of the next range is taken as it stands.  May read and write up
// to 15 bytes past the end, like copy_bytes.
inline char* copy_unescaped(char* to, const char* from, const char* end, bool& escape_pending)
{
    if (escape_pending && from != end) {
        *to++ = *from++;
        escape_pending = false;
    }
    while (from < end) {
        const auto left = static_cast<std::size_t>(end - from);
#if defined(__SSE2__)
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
        const auto tildes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('~')))) &
                            static_cast<unsigned>(first_bits(left));
        if (tildes == 0) {
            const std::size_t step = std::min<std::size_t>(left, 16);
            to += step;
            from += step;
            continue;
        }
        const auto before = static_cast<std::size_t>(std::countr_zero(tildes));
#else
        const auto* tilde = static_cast<const char*>(std::memchr(from, '~', left));
        const auto before = tilde != nullptr ? static_cast<std::size_t>(tilde - from) : left;
        std::memcpy(to, from, before);
        if (tilde == nullptr)
            return to + before;
#endif
        to += before;
        from += before + 1;
        if (from == end) {
            escape_pending = true;
            break;
        }
        *to++ = *from++;
    }
    return to;
}

// Stores the offsets from `line` of the commas in [line + from, line + to)
// until `comma` holds `wanted` of them; `found` are there already.  Returns
// how many it holds then.
inline std::size_t find_commas(const char* line, std::size_t from, std::size_t to, std::size_t* comma,
                               std::size_t found, std::size_t wanted)
{
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(',');
    for (; i < to && found < wanted; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, needle))) &
                    static_cast<unsigned>(first_bits(to - i));
        for (; mask != 0 && found < wanted; mask &= mask - 1)
            comma[found++] = i + static_cast<std::size_t>(std::countr_zero(mask));
    }
#else
    for (; i < to && found < wanted; ++i)
        if (line[i] == ',')
            comma[found++] = i;
#endif
    return found;
}

} // namespace todo

namespace todo {

// Removes every `byte` from [data, data + size) in place; returns the new
// size.  For the rare block that needs it, so not inline.
std::size_t drop_every(char byte, char* data, std::size_t size);

} // namespace todo
