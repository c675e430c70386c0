// Linked into lbllist only, the one program that takes any number of
// names: the names of an argument with * or ? are found with DOS's search
// (int 21h functions 4Eh and 4Fh) as they are listed, one at a time, in
// the order DOS finds them, as lbllist.exe has the Windows runtime expand
// them.  Each name found keeps the drive and folder part of the argument
// as it was typed.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/argument_names.hpp"
#include "dos/command_line.hpp"
#include "dos/dos_calls.hpp"

namespace todo::sys {
namespace {

using dos::call_dos;
using dos::offset_of;
using dos::registers;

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

// DOS error codes of a search that matches nothing.
constexpr std::uint16_t file_not_found = 2;
constexpr std::uint16_t path_not_found = 3;
constexpr std::uint16_t no_such_drive = 15;
constexpr std::uint16_t no_more_files = 18;

// A program goes through its arguments once, so the search in progress is
// the program's.  DOS keeps its place in the disk transfer area, which is
// set to the program's own before each step: DOS's is at offset 80h of
// the PSP, over the command tail, and nothing that opens or reads a file
// may move it between the steps unseen.
found_name found{};
const char* searched = nullptr;
std::size_t folder = 0;
bool listed_any = false;
char name[dos::longest_tail + sizeof found.name + 1];
std::uint16_t search_error = 0;

bool has_wildcard(const char* argument)
{
    for (; *argument != '\0'; ++argument)
        if (*argument == '*' || *argument == '?')
            return true;
    return false;
}

// The drive and folder part of a name, up to its last \, / or colon.
std::size_t folder_part(const char* argument)
{
    std::size_t part = 0;
    for (std::size_t i = 0; argument[i] != '\0'; ++i)
        if (argument[i] == '\\' || argument[i] == '/' || argument[i] == ':')
            part = i + 1;
    return part < dos::longest_tail ? part : dos::longest_tail;
}

bool is_dot_name(const char* text)
{
    return text[0] == '.' && (text[1] == '\0' || (text[1] == '.' && text[2] == '\0'));
}

bool matches_nothing(std::uint16_t error)
{
    return error == file_not_found || error == path_not_found || error == no_such_drive || error == no_more_files;
}

// One step of the search, 4Eh with `pattern` to begin it or 4Fh to go on;
// false with search_error set when DOS found no further name.
bool search(std::uint16_t function, const char* pattern)
{
    registers r;
    r.ax = 0x1a00;
    r.dx = offset_of(&found);
    call_dos(r);
    r = registers{};
    r.ax = function;
    r.cx = every_kind;
    r.dx = offset_of(pattern);
    if (call_dos(r))
        return true;
    search_error = r.ax;
    return false;
}

const char* name_found()
{
    std::memcpy(name, searched, folder);
    std::memcpy(name + folder, found.name, sizeof found.name);
    name[folder + sizeof found.name] = '\0';
    return name;
}

} // namespace

const char* argument_names::next()
{
    for (;;) {
        if (searched == nullptr) {
            if (next_ == end_)
                return nullptr;
            const char* const argument = *next_++;
            if (!has_wildcard(argument))
                return argument;
            if (!search(0x4e00, argument)) {
                if (!matches_nothing(search_error) && failed_search_ == nullptr)
                    failed_search_ = argument;
                return argument;
            }
            searched = argument;
            folder = folder_part(argument);
            listed_any = false;
        } else if (!search(0x4f00, searched)) {
            if (search_error != no_more_files && failed_search_ == nullptr)
                failed_search_ = searched;
            const char* const pattern = searched;
            searched = nullptr;
            // Only . and .. matched.
            if (!listed_any)
                return pattern;
            continue;
        }
        if (!is_dot_name(found.name)) {
            listed_any = true;
            return name_found();
        }
    }
}

} // namespace todo::sys
