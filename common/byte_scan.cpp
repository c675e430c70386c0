#include "common/byte_scan.hpp"

#include <algorithm>

// Most processors of the SSE2 target have AVX2 too, which the target does
// not assume: the block scan asks the processor once, at the start.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TODO_AVX2_SCAN 1
#endif

namespace todo {

namespace {

struct line_feeds_and_crs {
    std::uint64_t line_feeds;
    std::uint64_t crs;
};

// The line feeds and CRs of one 64-byte chunk, bit i for chunk[i], from one
// load of its bytes.
inline line_feeds_and_crs masks_of_chunk(const char* chunk)
{
#if defined(__SSE2__)
    // Written out for each 16 bytes: the compiler does not unroll loops here.
    const __m128i bytes0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk));
    const __m128i bytes1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 16));
    const __m128i bytes2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 32));
    const __m128i bytes3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 48));
    const auto bits = [](__m128i bytes, __m128i byte, int part) {
        return std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, byte)))}
               << (16 * part);
    };
    const auto mask_of = [&](char byte) {
        const __m128i wanted = _mm_set1_epi8(byte);
        return bits(bytes0, wanted, 0) | bits(bytes1, wanted, 1) | bits(bytes2, wanted, 2) | bits(bytes3, wanted, 3);
    };
    return {mask_of('\n'), mask_of('\r')};
#else
    line_feeds_and_crs masks{0, 0};
    for (std::size_t i = 0; i < chunk_size; ++i) {
        masks.line_feeds |= std::uint64_t{chunk[i] == '\n'} << i;
        masks.crs |= std::uint64_t{chunk[i] == '\r'} << i;
    }
    return masks;
#endif
}

// The scan of a block with the masks of each chunk from `masks_of`.
template <typename MasksOfChunk>
[[gnu::always_inline]] inline bool mask_chunks(const char* data, std::size_t size, std::uint64_t* masks,
                                               MasksOfChunk masks_of)
{
    const std::size_t chunks = (size + chunk_size - 1) / chunk_size;
    // The masks of the chunk before, whose last CR needs the first byte of
    // this one.
    line_feeds_and_crs before{0, 0};
    std::uint64_t lone_crs = 0;
    for (std::size_t k = 0; k < chunks; ++k) {
        const line_feeds_and_crs next = masks_of(data + chunk_size * k);
        lone_crs |= before.crs & ~((before.line_feeds >> 1) | (next.line_feeds << 63));
        masks[k] = next.line_feeds;
        before = next;
    }
    const std::uint64_t last_byte = size > 0 ? std::uint64_t{1} << ((size - 1) % chunk_size) : 0;
    lone_crs |= before.crs & ~((before.line_feeds >> 1) | last_byte);
    return lone_crs != 0;
}

#if defined(TODO_AVX2_SCAN)
// The same with AVX2, 32 bytes to a compare and no copy of the bytes kept
// for the second: half the instructions.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t mask_of_avx2(__m256i low, __m256i high, char byte)
{
    const __m256i wanted = _mm256_set1_epi8(byte);
    const auto low_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
    const auto high_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
    return std::uint64_t{low_bits} | std::uint64_t{high_bits} << 32;
}

[[gnu::target("avx2"), gnu::always_inline]] inline line_feeds_and_crs masks_of_chunk_avx2(const char* chunk)
{
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk + 32));
    return {mask_of_avx2(low, high, '\n'), mask_of_avx2(low, high, '\r')};
}

[[gnu::target("avx2")]] bool mask_line_feeds_avx2(const char* data, std::size_t size, std::uint64_t* masks)
{
    return mask_chunks(data, size, masks, masks_of_chunk_avx2);
}

bool processor_has_avx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

// Asked once, before the first block.
const bool has_avx2 = processor_has_avx2();
#endif

} // namespace

bool mask_line_feeds_portably(const char* data, std::size_t size, std::uint64_t* masks)
{
    return mask_chunks(data, size, masks, masks_of_chunk);
}

bool mask_line_feeds(const char* data, std::size_t size, std::uint64_t* masks)
{
#if defined(TODO_AVX2_SCAN)
    if (has_avx2)
        return mask_line_feeds_avx2(data, size, masks);
#endif
    return mask_line_feeds_portably(data, size, masks);
}

std::size_t drop_every(char byte, char* data, std::size_t size)
{
    char* const end = data + size;
    auto* out = static_cast<char*>(std::memchr(data, byte, size));
    if (out == nullptr)
        return size;
    const char* in = out + 1;
    while (in < end) {
        const auto* found = static_cast<const char*>(std::memchr(in, byte, static_cast<std::size_t>(end - in)));
        const char* stop = found != nullptr ? found : end;
        std::memmove(out, in, static_cast<std::size_t>(stop - in));
        out += stop - in;
        if (found == nullptr)
            break;
        in = found + 1;
    }
    return static_cast<std::size_t>(out - data);
}

} // namespace todo
