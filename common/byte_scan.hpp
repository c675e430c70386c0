#pragma once
// Byte work for the hot paths, in place of one call per line or per field:
// the masks of one 64-byte chunk, and copies and searches that go 16 to 64
// bytes at a time.  SSE2 where the target has it, plain loops elsewhere;
// nothing here knows what the bytes mean to a tool.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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

// The index of the lowest set bit of `bits`, which must not be 0; without
// the check for 0 that std::countr_zero needs where the target has no
// instruction for it.  A 32-bit target looks at each half, since the
// compiler's helper for 64 bits would be a call into libgcc_s.
inline std::size_t lowest_bit(std::uint64_t bits)
{
#if defined(__GNUC__)
    if constexpr (sizeof(std::size_t) < sizeof(std::uint64_t)) {
        const auto low = static_cast<std::uint32_t>(bits);
        if (low != 0)
            return static_cast<unsigned>(__builtin_ctz(low));
        return 32 + static_cast<unsigned>(__builtin_ctz(static_cast<std::uint32_t>(bits >> 32)));
    }
    return static_cast<unsigned>(__builtin_ctzll(bits));
#else
    return static_cast<std::size_t>(std::countr_zero(bits));
#endif
}

// The line feeds of [data, data + size), one mask per 64-byte chunk: bit i
// of masks[k] for data[64 k + i].  Returns whether the range holds a CR
// that a DOS text stream must drop from a line: one not right before a
// line feed, but as the last byte.  The 64 bytes after the range must be
// zero.  One pass over a whole block, so not inline.
bool mask_line_feeds(const char* data, std::size_t size, std::uint64_t* masks);
// The same with the instructions of the build's target alone, as
// mask_line_feeds does it where the processor has no wider ones.
bool mask_line_feeds_portably(const char* data, std::size_t size, std::uint64_t* masks);

// Copies `size` bytes in 16-byte steps, so that a short copy costs no call.
// It may read and write up to copy_bytes_overrun bytes past the end of both
// ranges; long runs go to memcpy.
inline constexpr std::size_t copy_bytes_overrun = 31;
inline char* copy_bytes(char* to, const char* from, std::size_t size)
{
#if defined(__SSE2__)
    if (size <= 128) {
        for (std::size_t i = 0; i < size; i += 32) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), first);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 16), second);
        }
        return to + size;
    }
#endif
    std::memcpy(to, from, size);
    return to + size;
}

// Copies `size` bytes; where `size` is at most `span` and `span` bytes from
// `from` are before `readable_end`, it copies `span` bytes in one go,
// whatever `size` is, so that a run of a size that varies costs no guess
// of a branch on it.  `span` is a multiple of 16.  It may write up to
// copy_in_span_overrun(span) bytes past the end.
constexpr std::size_t copy_in_span_overrun(std::size_t span)
{
    return span > copy_bytes_overrun ? span : copy_bytes_overrun;
}
inline char* copy_in_span(char* to, const char* from, std::size_t size, std::size_t span, const char* readable_end)
{
    if (size <= span && span <= static_cast<std::size_t>(readable_end - from)) {
#if defined(__SSE2__)
#pragma GCC unroll 16
        for (std::size_t i = 0; i < span; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
#else
        std::memcpy(to, from, span);
#endif
        return to + size;
    }
    return copy_bytes(to, from, size);
}

// Copies the 64 bytes at `from` and returns where `byte` stands among
// them, bit i for from[i].
inline std::uint64_t copy_chunk_finding(char* to, const char* from, char byte)
{
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(byte);
    const auto copy_16 = [&](int part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * part));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * part), bytes);
        return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, needle)))}
               << (16 * part);
    };
    return copy_16(0) | copy_16(1) | copy_16(2) | copy_16(3);
#else
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < chunk_size; ++i) {
        to[i] = from[i];
        mask |= std::uint64_t{from[i] == byte} << i;
    }
    return mask;
#endif
}

// Stores the offsets from `line` of each `byte` in [line + from, line + to)
// until `places` holds `wanted` of them; `found` are there already.  Returns
// how many it holds then.
inline std::size_t find_bytes(char byte, const char* line, std::size_t from, std::size_t to, std::size_t* places,
                              std::size_t found, std::size_t wanted)
{
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(byte);
    for (; i < to && found < wanted; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, needle))) &
                    static_cast<unsigned>(first_bits(to - i));
        for (; mask != 0 && found < wanted; mask &= mask - 1)
            places[found++] = i + lowest_bit(mask);
    }
#else
    for (; i < to && found < wanted; ++i)
        if (line[i] == byte)
            places[found++] = i;
#endif
    return found;
}

// Where `byte` stands in the 64 bytes at `chunk`, bit i for chunk[i].
inline std::uint64_t byte_mask(const char* chunk, char byte)
{
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(byte);
    const auto part_mask = [&](int part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 16 * part));
        return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, needle)))}
               << (16 * part);
    };
    return part_mask(0) | part_mask(1) | part_mask(2) | part_mask(3);
#else
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < chunk_size; ++i)
        mask |= std::uint64_t{chunk[i] == byte} << i;
    return mask;
#endif
}

// Removes every `byte` from [data, data + size) in place; returns the new
// size.  For the rare block that needs it, so not inline.
std::size_t drop_every(char byte, char* data, std::size_t size);

} // namespace todo
