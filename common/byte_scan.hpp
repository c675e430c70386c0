#pragma once
// Byte work for the hot paths, in place of one call per line or per field:
// the masks of one 64-byte chunk, and copies and searches that go 16 to 64
// bytes at a time.  SSE2 or NEON where the target has them, else a machine
// word of bytes at a time; nothing here knows what the bytes mean to a
// tool.  The forms of each kernel that a build has are listed, so that the
// tests hold every one of them against a plain loop.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

// A 32-bit x86 target without SSE2 asks the processor once, at the start,
// whether it has SSE2, as the x86-64 build asks for AVX2.  Not on DOS: a
// 386 has none, and there is no library to ask with.
#if defined(__i386__) && !defined(__SSE2__) && defined(__GNUC__) && __STDC_HOSTED__
#define TODO_SSE2_CHOSEN_AT_START 1
#define TODO_SSE2_TARGET [[gnu::target("sse2")]]
#else
#define TODO_SSE2_TARGET
#endif
#if defined(__SSE2__) || defined(TODO_SSE2_CHOSEN_AT_START)
#include <emmintrin.h>
#define TODO_SSE2_FORMS 1
#endif
#if defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#define TODO_NEON_FORMS 1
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

// A machine word of bytes at a time, for targets without vector
// instructions: each byte of a word is tested against the byte wanted at
// once, and the flags of eight bytes gathered into eight bits with one
// multiply.
namespace words {

using word = std::conditional_t<(sizeof(void*) >= 8), std::uint64_t, std::uint32_t>;
inline constexpr word ones = ~word{0} / 0xFF;
inline constexpr word low_seven = ones * 0x7F;

inline word repeated(char byte)
{
    return ones * static_cast<unsigned char>(byte);
}

// The word at `p`, its first byte the lowest on either byte order.  The
// builtin, since a freestanding build (DOS) would call memcpy.
[[gnu::always_inline]] inline word load(const char* p)
{
    word w;
    __builtin_memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof w == 8)
            return __builtin_bswap64(w);
        else
            return __builtin_bswap32(w);
    }
    return w;
}

// 0x80 in each byte of `w` that equals the byte of `wanted`, else 0.
// Exact: no byte's sum carries into the next, so a byte 0x80 to 0xFF or one
// next to a match gives no false flag.
[[gnu::always_inline]] inline word equal_bytes(word w, word wanted)
{
    const word x = w ^ wanted;
    return ~(((x & low_seven) + low_seven) | x) & (ones << 7);
}

// Bit i for each p[i] that equals the byte of `wanted`, i from 0 to 7.
// The multiply moves the flag of byte i to bit i of the top byte, every
// other product lands below that byte or past the top, and none of them
// carries; a 32-bit word gathers two words' flags, 4 bits apart, in one
// multiply.
[[gnu::always_inline]] inline std::uint32_t bits_of_eight(const char* p, word wanted)
{
    if constexpr (sizeof(word) == 8) {
        return static_cast<std::uint32_t>((equal_bytes(load(p), wanted) * std::uint64_t{0x0002040810204081}) >> 56);
    } else {
        const word both = equal_bytes(load(p), wanted) >> 7 | equal_bytes(load(p + 4), wanted) >> 3;
        return static_cast<std::uint32_t>((both * std::uint32_t{0x01020408}) >> 24);
    }
}

// Bits 0 to 31 for each p[i] that equals the byte of `wanted`.
[[gnu::always_inline]] inline std::uint32_t bits_of_32(const char* p, word wanted)
{
    return bits_of_eight(p, wanted) | bits_of_eight(p + 8, wanted) << 8 | bits_of_eight(p + 16, wanted) << 16 |
           bits_of_eight(p + 24, wanted) << 24;
}

// Bit i for each chunk[i] that equals the byte of `wanted`.
[[gnu::always_inline]] inline std::uint64_t chunk_bits(const char* chunk, word wanted)
{
    return bits_of_32(chunk, wanted) | std::uint64_t{bits_of_32(chunk + 32, wanted)} << 32;
}

} // namespace words

// The line feeds of [data, data + size), one mask per 64-byte chunk: bit i
// of masks[k] for data[64 k + i].  Returns whether the range holds a CR
// that a DOS text stream must drop from a line: one not right before a
// line feed, but as the last byte.  The 64 bytes after the range must be
// zero.  One pass over a whole block, so not inline.
bool mask_line_feeds(const char* data, std::size_t size, std::uint64_t* masks);

// Copies `size` bytes in 16-byte steps, so that a short copy costs no call.
// It may read and write up to copy_bytes_overrun bytes past the end of both
// ranges; long runs go to memcpy.
inline constexpr std::size_t copy_bytes_overrun = 31;
inline char* copy_bytes(char* to, const char* from, std::size_t size)
{
#if defined(__SSE2__)
    // Most runs, a text of a 1.4 record, fit in one step, without the
    // loop's branches; an empty run copies nothing, as the loop.
    if (size - 1 < 32) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), second);
        return to + size;
    }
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

// Copies `span` bytes, a multiple of 16, 16 at a time where the build
// has SSE2; inline, so that a span known where it is called costs no loop.
[[gnu::always_inline]] inline void copy_sixteens(char* to, const char* from, std::size_t span)
{
#if defined(__SSE2__)
#pragma GCC unroll 16
    for (std::size_t i = 0; i < span; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
#else
    std::memcpy(to, from, span);
#endif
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
        copy_sixteens(to, from, span);
        return to + size;
    }
    return copy_bytes(to, from, size);
}

// Copies `span` bytes, a multiple of 16 known where the call is compiled,
// in one go: no branch and no call.
template <std::size_t span>
inline void copy_span(char* to, const char* from)
{
    static_assert(span % 16 == 0);
    copy_sixteens(to, from, span);
}

// Copies the 64 bytes at `from` and returns where `byte` stands among
// them, bit i for from[i].
inline std::uint64_t copy_chunk_finding_words(char* to, const char* from, char byte)
{
    __builtin_memcpy(to, from, chunk_size);
    return words::chunk_bits(from, words::repeated(byte));
}
#if defined(TODO_SSE2_FORMS)
// Bit 16 part + i for each byte i of `bytes` that equals that of `needle`.
TODO_SSE2_TARGET inline std::uint64_t sse2_bits(__m128i bytes, __m128i needle, int part)
{
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, needle)))}
           << (16 * part);
}

TODO_SSE2_TARGET inline __m128i sse2_load(const char* from)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}

// Copies the 16 bytes of `part` and gives their bits as sse2_bits does.
TODO_SSE2_TARGET inline std::uint64_t sse2_copy_bits(char* to, const char* from, __m128i needle, int part)
{
    const __m128i bytes = sse2_load(from + 16 * part);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * part), bytes);
    return sse2_bits(bytes, needle, part);
}

TODO_SSE2_TARGET inline std::uint64_t copy_chunk_finding_sse2(char* to, const char* from, char byte)
{
    const __m128i needle = _mm_set1_epi8(byte);
    return sse2_copy_bits(to, from, needle, 0) | sse2_copy_bits(to, from, needle, 1) |
           sse2_copy_bits(to, from, needle, 2) | sse2_copy_bits(to, from, needle, 3);
}
#endif
#if defined(TODO_NEON_FORMS)
// Bit i for each byte of the four compares that is all ones: each byte
// keeps its bit of a byte, and three pairwise adds sum them.
inline std::uint64_t neon_bits(uint8x16_t part0, uint8x16_t part1, uint8x16_t part2, uint8x16_t part3)
{
    const uint8x16_t bit = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t low = vpaddq_u8(vandq_u8(part0, bit), vandq_u8(part1, bit));
    const uint8x16_t high = vpaddq_u8(vandq_u8(part2, bit), vandq_u8(part3, bit));
    const uint8x16_t both = vpaddq_u8(low, high);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(both, both)), 0);
}

inline std::uint64_t copy_chunk_finding_neon(char* to, const char* from, char byte)
{
    const uint8x16_t needle = vdupq_n_u8(static_cast<std::uint8_t>(byte));
    const auto copy_16 = [&](int part) {
        const uint8x16_t bytes = vld1q_u8(reinterpret_cast<const std::uint8_t*>(from + 16 * part));
        vst1q_u8(reinterpret_cast<std::uint8_t*>(to + 16 * part), bytes);
        return vceqq_u8(bytes, needle);
    };
    return neon_bits(copy_16(0), copy_16(1), copy_16(2), copy_16(3));
}
#endif
#if defined(TODO_SSE2_CHOSEN_AT_START)
// Whether the processor has SSE2, asked before main.
extern const bool processor_has_sse2;
#endif

inline std::uint64_t copy_chunk_finding(char* to, const char* from, char byte)
{
#if defined(__SSE2__)
    return copy_chunk_finding_sse2(to, from, byte);
#elif defined(TODO_NEON_FORMS)
    return copy_chunk_finding_neon(to, from, byte);
#else
#if defined(TODO_SSE2_CHOSEN_AT_START)
    if (processor_has_sse2)
        return copy_chunk_finding_sse2(to, from, byte);
#endif
    return copy_chunk_finding_words(to, from, byte);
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
inline std::uint64_t byte_mask_words(const char* chunk, char byte)
{
    return words::chunk_bits(chunk, words::repeated(byte));
}
#if defined(TODO_SSE2_FORMS)
TODO_SSE2_TARGET inline std::uint64_t byte_mask_sse2(const char* chunk, char byte)
{
    const __m128i needle = _mm_set1_epi8(byte);
    return sse2_bits(sse2_load(chunk), needle, 0) | sse2_bits(sse2_load(chunk + 16), needle, 1) |
           sse2_bits(sse2_load(chunk + 32), needle, 2) | sse2_bits(sse2_load(chunk + 48), needle, 3);
}
#endif
#if defined(TODO_NEON_FORMS)
inline std::uint64_t byte_mask_neon(const char* chunk, char byte)
{
    const uint8x16_t needle = vdupq_n_u8(static_cast<std::uint8_t>(byte));
    const auto part = [&](int k) {
        return vceqq_u8(vld1q_u8(reinterpret_cast<const std::uint8_t*>(chunk + 16 * k)), needle);
    };
    return neon_bits(part(0), part(1), part(2), part(3));
}
#endif

inline std::uint64_t byte_mask(const char* chunk, char byte)
{
#if defined(__SSE2__)
    return byte_mask_sse2(chunk, byte);
#elif defined(TODO_NEON_FORMS)
    return byte_mask_neon(chunk, byte);
#else
#if defined(TODO_SSE2_CHOSEN_AT_START)
    if (processor_has_sse2)
        return byte_mask_sse2(chunk, byte);
#endif
    return byte_mask_words(chunk, byte);
#endif
}

// Each form of a kernel that the build has and the processor runs, by
// name, for the tests.
template <typename Function>
struct kernel_form {
    const char* name;
    Function* run;
};
using block_scan_form = kernel_form<bool(const char*, std::size_t, std::uint64_t*)>;
using byte_mask_form = kernel_form<std::uint64_t(const char*, char)>;
using copy_finding_form = kernel_form<std::uint64_t(char*, const char*, char)>;
std::span<const block_scan_form> block_scan_forms();
std::span<const byte_mask_form> byte_mask_forms();
std::span<const copy_finding_form> copy_finding_forms();

// Removes every `byte` from [data, data + size) in place; returns the new
// size.  For the rare block that needs it, so not inline.
std::size_t drop_every(char byte, char* data, std::size_t size);

} // namespace todo
