#include "common/byte_scan.hpp"

#include <algorithm>

namespace todo {

namespace {

#if defined(__SSE2__)
// Bit i for bytes[i / 16][i % 16] == byte.
inline std::uint64_t mask_of(const __m128i (&bytes)[4], __m128i byte)
{
    // Written out for each 16 bytes: the compiler does not unroll it.
    const auto bits = [&](int part) {
        return std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes[part], byte)))}
               << (16 * part);
    };
    return bits(0) | bits(1) | bits(2) | bits(3);
}
#endif

// The number of set bits, without the instruction that generic x86-64 lacks.
inline std::uint32_t bit_count(std::uint64_t bits)
{
    bits -= (bits >> 1) & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<std::uint32_t>((bits * 0x0101010101010101u) >> 56);
}

// Lists the places of the set bits, `chunk` plus the bit's index.  Eight
// are written whatever `bits` holds, and eight more if it holds more, so
// that the mask of a chunk costs no branch on how many it holds but where
// it holds more than sixteen.
inline std::uint32_t* list_bits(std::uint64_t bits, std::uint32_t chunk, std::uint32_t* out)
{
    const std::uint32_t count = bit_count(bits);
    // Bit 63 stands in for the bits that are not there: what it gives
    // lies past the places kept.
    constexpr std::uint64_t stand_in = std::uint64_t{1} << 63;
    const auto list_one = [&](std::uint32_t* to) {
        *to = chunk + static_cast<std::uint32_t>(lowest_bit(bits | stand_in));
        bits &= bits - 1;
    };
    // Written out: the compiler does not unroll the loop.
    const auto list_eight = [&](std::uint32_t* to) {
        list_one(to);
        list_one(to + 1);
        list_one(to + 2);
        list_one(to + 3);
        list_one(to + 4);
        list_one(to + 5);
        list_one(to + 6);
        list_one(to + 7);
    };
    list_eight(out);
    if (count > 8) {
        list_eight(out + 8);
        for (std::uint32_t* to = out + 16; bits != 0; ++to) {
            *to = chunk + static_cast<std::uint32_t>(lowest_bit(bits));
            bits &= bits - 1;
        }
    }
    return out + count;
}

} // namespace

bool find_line_feeds(const char* data, std::size_t size, std::uint32_t* places, std::size_t& found)
{
    std::uint32_t* out = places;
    // The CRs and line feeds of the chunk before, whose last CR needs the
    // first byte of this one.
    std::uint64_t crs = 0;
    std::uint64_t line_feeds = 0;
    std::uint64_t lone_crs = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i sub = _mm_set1_epi8('\x1a');
    __m128i ends_data = _mm_setzero_si128();
#else
    bool has_end_of_data = false;
#endif
    for (std::size_t chunk = 0; chunk < size; chunk += chunk_size) {
#if defined(__SSE2__)
        const __m128i bytes[4] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + chunk)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + chunk + 16)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + chunk + 32)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + chunk + 48))};
        const std::uint64_t next_line_feeds = mask_of(bytes, lf);
        const std::uint64_t next_crs = mask_of(bytes, cr);
        ends_data = _mm_or_si128(ends_data,
                                 _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes[0], sub), _mm_cmpeq_epi8(bytes[1], sub)),
                                              _mm_or_si128(_mm_cmpeq_epi8(bytes[2], sub), _mm_cmpeq_epi8(bytes[3], sub))));
#else
        std::uint64_t next_line_feeds = 0;
        std::uint64_t next_crs = 0;
        for (std::size_t i = 0; i < chunk_size; ++i) {
            const char c = data[chunk + i];
            next_line_feeds |= std::uint64_t{c == '\n'} << i;
            next_crs |= std::uint64_t{c == '\r'} << i;
            has_end_of_data |= c == '\x1a';
        }
#endif
        lone_crs |= crs & ~((line_feeds >> 1) | (next_line_feeds << 63));
        out = list_bits(next_line_feeds, static_cast<std::uint32_t>(chunk), out);
        crs = next_crs;
        line_feeds = next_line_feeds;
    }
#if defined(__SSE2__)
    const bool has_end_of_data = _mm_movemask_epi8(ends_data) != 0;
#endif
    const std::uint64_t last_byte = size > 0 ? std::uint64_t{1} << ((size - 1) % chunk_size) : 0;
    lone_crs |= crs & ~((line_feeds >> 1) | last_byte);
    found = static_cast<std::size_t>(out - places);
    return has_end_of_data || lone_crs != 0;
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
