// Linked into lbllist only, the one program that takes any number of
// names: expands * and ? in its arguments with DOS's search for names
// (int 21h functions 4Eh and 4Fh), as lbllist.exe has the Windows runtime
// do.  Each name found keeps the folder part of the argument as it was
// typed; the names of one argument are sorted, and an argument that
// matches nothing is kept as it stands.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dos/dos_calls.hpp"
#include "dos/start.hpp"

namespace todo::dos {
namespace {

// What functions 4Eh and 4Fh leave in the disk transfer area.
struct [[gnu::packed]] found_name {
    char reserved[21];
    std::uint8_t attribute;
    std::uint16_t time;
    std::uint16_t date;
    std::uint32_t size;
    char name[13];
};

// Files, hidden and system files and folders, as Windows finds them.
constexpr std::uint16_t every_kind = 0x16;

bool has_wildcard(const char* argument)
{
    for (; *argument != '\0'; ++argument)
        if (*argument == '*' || *argument == '?')
            return true;
    return false;
}

// As strcmp, by unsigned bytes.
int compare(const char* a, const char* b)
{
    for (; *a != '\0' && *a == *b; ++a, ++b) {
    }
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

// The drive and folder part of a name, up to its last \, / or colon.
std::size_t folder_part(const char* argument)
{
    std::size_t part = 0;
    for (std::size_t i = 0; argument[i] != '\0'; ++i)
        if (argument[i] == '\\' || argument[i] == '/' || argument[i] == ':')
            part = i + 1;
    return part;
}

bool is_dot_name(const char* name)
{
    return compare(name, ".") == 0 || compare(name, "..") == 0;
}

void sort_names(char** first, char** last)
{
    for (char** next = first + 1; next < last; ++next)
        for (char** at = next; at > first && compare(at[-1], at[0]) > 0; --at) {
            char* const swapped = at[-1];
            at[-1] = at[0];
            at[0] = swapped;
        }
}

class argument_list {
public:
    bool add(char* argument)
    {
        if (count_ + 2 > room_) {
            const std::size_t room = room_ * 2 + 8;
            auto* const grown = static_cast<char**>(std::realloc(values_, room * sizeof(char*)));
            if (grown == nullptr)
                return false;
            values_ = grown;
            room_ = room;
        }
        values_[count_++] = argument;
        values_[count_] = nullptr;
        return true;
    }
    char** values() const { return values_; }
    std::size_t count() const { return count_; }

private:
    char** values_ = nullptr;
    std::size_t count_ = 0;
    std::size_t room_ = 0;
};

// Adds the names that `pattern` matches; false when memory ran short.
bool add_matches(argument_list& list, const char* pattern, found_name& found)
{
    const std::size_t folder = folder_part(pattern);
    const std::size_t first = list.count();
    registers r;
    r.ax = 0x4e00;
    r.cx = every_kind;
    r.dx = offset_of(pattern);
    for (bool more = call_dos(r); more; more = call_dos(r)) {
        r = registers{};
        r.ax = 0x4f00;
        if (is_dot_name(found.name))
            continue;
        const std::size_t size = std::strlen(found.name);
        auto* const name = static_cast<char*>(std::malloc(folder + size + 1));
        if (name == nullptr)
            return false;
        std::memcpy(name, pattern, folder);
        std::memcpy(name + folder, found.name, size + 1);
        if (!list.add(name))
            return false;
    }
    sort_names(list.values() + first, list.values() + list.count());
    return true;
}

} // namespace

arguments expand_arguments(arguments given)
{
    found_name found{};
    registers r;
    r.ax = 0x1a00;
    r.dx = offset_of(&found);
    call_dos(r);
    argument_list list;
    for (int i = 0; i < given.count; ++i) {
        const std::size_t before = list.count();
        const bool expanded = i > 0 && has_wildcard(given.values[i]) && add_matches(list, given.values[i], found);
        if ((!expanded || list.count() == before) && !list.add(given.values[i]))
            return given;
    }
    return {static_cast<int>(list.count()), list.values()};
}

} // namespace todo::dos
