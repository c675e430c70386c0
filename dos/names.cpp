#include "dos/names.hpp"

#include <cstddef>

namespace todo::dos {
namespace {

constexpr std::size_t longest_base = 8;
constexpr std::size_t longest_extension = 3;

bool parts_path(char c)
{
    return c == '\\' || c == '/';
}

char upper_case(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// 64-bit FNV-1a, a byte at a time.
class key_maker {
public:
    void add(char c)
    {
        key_ = (key_ ^ static_cast<unsigned char>(upper_case(c))) * 0x100000001b3u;
    }
    std::uint64_t key() const { return key_ >> 1; }

private:
    std::uint64_t key_ = 0xcbf29ce484222325u;
};

} // namespace

std::uint64_t file_key(std::string_view true_name)
{
    key_maker key;
    const char* at = true_name.data();
    const char* const end = at + true_name.size();
    while (at != end) {
        if (parts_path(*at)) {
            key.add('\\');
            ++at;
            continue;
        }
        // One part of the path, up to the next separator: a drive as it
        // stands, a name cut to eight characters and what follows its
        // first dot to three.  DOS opens "TODO." as "TODO": the dot of an
        // empty extension is no part of the name.
        const char* part_end = at;
        while (part_end != end && !parts_path(*part_end))
            ++part_end;
        const char* dot = at;
        while (dot != part_end && *dot != '.')
            ++dot;
        const bool drive = dot - at == 2 && at[1] == ':';
        for (const char* c = at; c != dot && (drive || c - at < static_cast<std::ptrdiff_t>(longest_base)); ++c)
            key.add(*c);
        if (dot != part_end && dot + 1 != part_end) {
            key.add('.');
            for (const char* c = dot + 1; c != part_end && c - dot <= static_cast<std::ptrdiff_t>(longest_extension); ++c)
                key.add(*c);
        }
        at = part_end;
    }
    return key.key();
}

std::uint64_t drive_key(std::string_view true_name)
{
    key_maker key;
    const char* at = true_name.data();
    const char* const end = at + true_name.size();
    // "\\SERVER\SHARE" is the drive of a name on the network, which
    // begins with two separators.
    const bool network = true_name.size() >= 2 && parts_path(at[0]) && parts_path(at[1]);
    std::size_t separators_left = network ? 4 : 1;
    for (; at != end; ++at) {
        if (parts_path(*at) && --separators_left == 0)
            break;
        key.add(parts_path(*at) ? '\\' : *at);
    }
    return key.key();
}

} // namespace todo::dos
