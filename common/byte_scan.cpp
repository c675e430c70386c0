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
inline line_feeds_and_crs masks_of_chunk_words(const char* chunk)
{
    return {words::chunk_bits(chunk, words::repeated('\n')), words::chunk_bits(chunk, words::repeated('\r'))};
}

#if defined(TODO_SSE2_FORMS)
TODO_SSE2_TARGET [[gnu::always_inline]] inline line_feeds_and_crs masks_of_chunk_sse2(const char* chunk)
{
    // Written out for each 16 bytes: the compiler does not unroll loops here.
    const __m128i bytes0 = sse2_load(chunk);
    const __m128i bytes1 = sse2_load(chunk + 16);
    const __m128i bytes2 = sse2_load(chunk + 32);
    const __m128i bytes3 = sse2_load(chunk + 48);
    const __m128i line_feed = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    return {sse2_bits(bytes0, line_feed, 0) | sse2_bits(bytes1, line_feed, 1) | sse2_bits(bytes2, line_feed, 2) |
                sse2_bits(bytes3, line_feed, 3),
            sse2_bits(bytes0, cr, 0) | sse2_bits(bytes1, cr, 1) | sse2_bits(bytes2, cr, 2) | sse2_bits(bytes3, cr, 3)};
}
#endif

#if defined(TODO_NEON_FORMS)
inline line_feeds_and_crs masks_of_chunk_neon(const char* chunk)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(chunk);
    const uint8x16_t bytes0 = vld1q_u8(bytes);
    const uint8x16_t bytes1 = vld1q_u8(bytes + 16);
    const uint8x16_t bytes2 = vld1q_u8(bytes + 32);
    const uint8x16_t bytes3 = vld1q_u8(bytes + 48);
    const auto mask_of = [&](char byte) {
        const uint8x16_t wanted = vdupq_n_u8(static_cast<std::uint8_t>(byte));
        return neon_bits(vceqq_u8(bytes0, wanted), vceqq_u8(bytes1, wanted), vceqq_u8(bytes2, wanted),
                         vceqq_u8(bytes3, wanted));
    };
    return {mask_of('\n'), mask_of('\r')};
}
#endif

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

bool mask_line_feeds_words(const char* data, std::size_t size, std::uint64_t* masks)
{
    return mask_chunks(data, size, masks, masks_of_chunk_words);
}

#if defined(TODO_SSE2_FORMS)
TODO_SSE2_TARGET bool mask_line_feeds_sse2(const char* data, std::size_t size, std::uint64_t* masks)
{
    return mask_chunks(data, size, masks, masks_of_chunk_sse2);
}
#endif

#if defined(TODO_NEON_FORMS)
bool mask_line_feeds_neon(const char* data, std::size_t size, std::uint64_t* masks)
{
    return mask_chunks(data, size, masks, masks_of_chunk_neon);
}
#endif

} // namespace

#if defined(TODO_SSE2_CHOSEN_AT_START)
const bool processor_has_sse2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") != 0;
}();
#endif

bool mask_line_feeds(const char* data, std::size_t size, std::uint64_t* masks)
{
#if defined(TODO_AVX2_SCAN)
    if (has_avx2)
        return mask_line_feeds_avx2(data, size, masks);
#endif
#if defined(__SSE2__)
    return mask_line_feeds_sse2(data, size, masks);
#elif defined(TODO_NEON_FORMS)
    return mask_line_feeds_neon(data, size, masks);
#else
#if defined(TODO_SSE2_CHOSEN_AT_START)
    if (processor_has_sse2)
        return mask_line_feeds_sse2(data, size, masks);
#endif
    return mask_line_feeds_words(data, size, masks);
#endif
}

namespace {

// The forms that the processor cannot run come last in each table, and
// are cut off: `more_cut` of them, and the SSE2 form where the start found
// no SSE2.
template <typename Form, std::size_t size>
std::span<const Form> forms_that_run(const Form (&forms)[size], std::size_t more_cut = 0)
{
    std::size_t cut = more_cut;
#if defined(TODO_SSE2_CHOSEN_AT_START)
    cut += std::size_t{!processor_has_sse2};
#endif
    return {forms, size - cut};
}

} // namespace

std::span<const block_scan_form> block_scan_forms()
{
    static constexpr block_scan_form forms[] = {
        {"words", mask_line_feeds_words},
#if defined(TODO_NEON_FORMS)
        {"NEON", mask_line_feeds_neon},
#endif
#if defined(TODO_SSE2_FORMS)
        {"SSE2", mask_line_feeds_sse2},
#endif
#if defined(TODO_AVX2_SCAN)
        {"AVX2", mask_line_feeds_avx2},
#endif
    };
#if defined(TODO_AVX2_SCAN)
    return forms_that_run(forms, std::size_t{!has_avx2});
#else
    return forms_that_run(forms);
#endif
}

std::span<const byte_mask_form> byte_mask_forms()
{
    static constexpr byte_mask_form forms[] = {
        {"words", byte_mask_words},
#if defined(TODO_NEON_FORMS)
        {"NEON", byte_mask_neon},
#endif
#if defined(TODO_SSE2_FORMS)
        {"SSE2", byte_mask_sse2},
#endif
    };
    return forms_that_run(forms);
}

std::span<const copy_finding_form> copy_finding_forms()
{
    static constexpr copy_finding_form forms[] = {
        {"words", copy_chunk_finding_words},
#if defined(TODO_NEON_FORMS)
        {"NEON", copy_chunk_finding_neon},
#endif
#if defined(TODO_SSE2_FORMS)
        {"SSE2", copy_chunk_finding_sse2},
#endif
    };
    return forms_that_run(forms);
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
