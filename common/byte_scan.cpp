#include "common/byte_scan.hpp"

#include <algorithm>

namespace todo {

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
