#include "common/byte_scan.hpp"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace todo {

bool every_cr_before_lf(const char* data, std::size_t size)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    __m128i lone_cr = _mm_setzero_si128();
    for (; i + 17 <= size; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
        lone_cr = _mm_or_si128(lone_cr, _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr)));
    }
    if (_mm_movemask_epi8(lone_cr) != 0)
        return false;
#endif
    while (i < size) {
        const auto* found = static_cast<const char*>(std::memchr(data + i, '\r', size - i));
        if (found == nullptr)
            return true;
        i = static_cast<std::size_t>(found - data) + 1;
        if (i == size || data[i] != '\n')
            return false;
    }
    return true;
}

std::size_t find_first_bytes(std::string_view text, char byte, std::size_t* positions, std::size_t count)
{
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t found = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(byte);
    for (; i + 16 <= size && found < count; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, needle)));
        for (; mask != 0 && found < count; mask &= mask - 1)
            positions[found++] = i + static_cast<std::size_t>(std::countr_zero(mask));
    }
#endif
    while (found < count && i < size) {
        const auto* hit = static_cast<const char*>(std::memchr(data + i, byte, size - i));
        if (hit == nullptr)
            break;
        positions[found++] = static_cast<std::size_t>(hit - data);
        i = positions[found - 1] + 1;
    }
    return found;
}

} // namespace todo
