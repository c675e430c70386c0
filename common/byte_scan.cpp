#include "common/byte_scan.hpp"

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

} // namespace todo
