#pragma once
// What a DOS program is started with, as plain functions of the bytes
// that DOS hands over, so that they are tested on any system: the command
// tail in the program's PSP, split into arguments as the Microsoft C
// runtime splits a command line, and the program's path, which DOS 3 and
// later leave after the strings of its environment.

#include <cstddef>
#include <string_view>

namespace todo::dos {

// The longest command tail DOS passes, its CR not counted.
inline constexpr std::size_t longest_tail = 127;
// Room for the texts of the arguments of any tail, each ended by a NUL.
inline constexpr std::size_t argument_text_room = 2 * longest_tail + 2;
// Room for the arguments of any tail.
inline constexpr std::size_t most_arguments = longest_tail / 2 + 1;

// Splits `tail`, up to a CR where it has one, into arguments: they are
// parted by spaces and TABs; double quotes hold spaces and TABs in an
// argument and are dropped, and inside them two quotes stand for one; a
// backslash stands for itself but before a quote, where each two stand
// for one and one more makes the quote an ordinary character.  The texts
// go into `texts` (argument_text_room bytes), each ended by a NUL, and a
// pointer to each into `arguments` (most_arguments); returns how many.
std::size_t split_command_tail(std::string_view tail, char* texts, char** arguments);

// Where the program's path starts in an environment of `size` bytes, of
// which `byte_at(i)` gives byte i: after the strings, each ended by a NUL,
// the empty string that ends them and a 16-bit count of 1.  `size` where
// there is none (DOS 2, or no environment).
template <typename ByteAt>
std::size_t program_path_start(ByteAt byte_at, std::size_t size)
{
    std::size_t i = 0;
    while (i < size && byte_at(i) != 0) {
        while (i < size && byte_at(i) != 0)
            ++i;
        ++i;
    }
    const std::size_t count = i + 1;
    if (count + 2 > size || byte_at(count) != 1 || byte_at(count + 1) != 0)
        return size;
    return count + 2;
}

} // namespace todo::dos
