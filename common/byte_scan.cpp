#include "common/byte_scan.hpp"

#include <algorithm>

namespace todo {

bool mask_line_feeds(const char* data, std::size_t size, std::uint64_t* masks)
{
    const std::size_t chunks = (size + chunk_size - 1) / chunk_size;
    // The CRs and line feeds of the chunk before, whose last CR needs the
    // first byte of this one.
    std::uint64_t crs = 0;
    std::uint64_t line_feeds = 0;
    std::uint64_t lone_crs = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (std::size_t k = 0; k < chunks; ++k) {
        const char* const chunk = data + chunk_size * k;
        // Written out for each 16 bytes: the compiler does not unroll loops here.
        const __m128i bytes0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk));
        const __m128i bytes1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 16));
        const __m128i bytes2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 32));
        const __m128i bytes3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 48));
        const auto bits = [](__m128i bytes, __m128i byte, int part) {
            return std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, byte)))}
                   << (16 * part);
        };
        const auto mask_of = [&](__m128i byte) {
            return bits(bytes0, byte, 0) | bits(bytes1, byte, 1) | bits(bytes2, byte, 2) | bits(bytes3, byte, 3);
        };
        const std::uint64_t next_line_feeds = mask_of(lf);
        const std::uint64_t next_crs = mask_of(cr);
        lone_crs |= crs & ~((line_feeds >> 1) | (next_line_feeds << 63));
        masks[k] = next_line_feeds;
        crs = next_crs;
        line_feeds = next_line_feeds;
    }
#else
    for (std::size_t k = 0; k < chunks; ++k) {
        std::uint64_t next_line_feeds = 0;
        std::uint64_t next_crs = 0;
        for (std::size_t i = 0; i < chunk_size; ++i) {
            const char c = data[chunk_size * k + i];
            next_line_feeds |= std::uint64_t{c == '\n'} << i;
            next_crs |= std::uint64_t{c == '\r'} << i;
        }
        lone_crs |= crs & ~((line_feeds >> 1) | (next_line_feeds << 63));
        masks[k] = next_line_feeds;
        crs = next_crs;
        line_feeds = next_line_feeds;
    }
#endif
    const std::uint64_t last_byte = size > 0 ? std::uint64_t{1} << ((size - 1) % chunk_size) : 0;
    lone_crs |= crs & ~((line_feeds >> 1) | last_byte);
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

char* copy_unescaped_slowly(char* to, const char* from, const char* end, bool& escape_pending)
{
    if (escape_pending && from != end) {
        *to++ = *from++;
        escape_pending = false;
    }
    while (from < end) {
        const auto left = static_cast<std::size_t>(end - from);
#if defined(__SSE2__)
        const std::uint64_t tildes = copy_chunk_finding_tildes(to, from) & first_bits(left);
        if (tildes == 0) {
            const std::size_t step = std::min(left, chunk_size);
            to += step;
            from += step;
            continue;
        }
        const std::size_t before = lowest_bit(tildes);
#else
        const auto* tilde = static_cast<const char*>(std::memchr(from, '~', left));
        const std::size_t before = tilde != nullptr ? static_cast<std::size_t>(tilde - from) : left;
        std::memcpy(to, from, before);
        if (tilde == nullptr)
            return to + left;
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

} // namespace todo
