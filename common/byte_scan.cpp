#include "common/byte_scan.hpp"

#include <algorithm>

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

} // namespace

bool mask_line_feeds(const char* data, std::size_t size, std::uint64_t* masks)
{
    const std::size_t chunks = (size + chunk_size - 1) / chunk_size;
    // The masks of the chunk before, whose last CR needs the first byte of
    // this one.
    line_feeds_and_crs before{0, 0};
    std::uint64_t lone_crs = 0;
    for (std::size_t k = 0; k < chunks; ++k) {
        const line_feeds_and_crs next = masks_of_chunk(data + chunk_size * k);
        lone_crs |= before.crs & ~((before.line_feeds >> 1) | (next.line_feeds << 63));
        masks[k] = next.line_feeds;
        before = next;
    }
    const std::uint64_t last_byte = size > 0 ? std::uint64_t{1} << ((size - 1) % chunk_size) : 0;
    lone_crs |= before.crs & ~((before.line_feeds >> 1) | last_byte);
    return lone_crs != 0;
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
