/*
 * Unescapes and splits in one pass: the outer loop skips blanks and records where an argument
 * starts, the inner one copies its characters into the caller's buffer until an unquoted blank.
 */
#include "dos/command_line.hpp"

namespace todo::dos {
namespace {

bool parts_arguments(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::size_t split_command_tail(std::string_view tail, char* texts, char** arguments)
{
    tail = tail.substr(0, tail.find('\r'));
    // Bounds the output: 127 characters give at most 64 arguments, one-letter ones with single
    // blanks between.
    if (tail.size() > longest_tail)
        tail = tail.substr(0, longest_tail);
    std::size_t count = 0;
    std::size_t i = 0;
    char* out = texts;
    for (;;) {
        while (i < tail.size() && parts_arguments(tail[i]))
            ++i;
        if (i == tail.size())
            return count;
        // Stored before a character is read, so that two quotes alone still give an empty
        // argument.
        arguments[count++] = out;
        bool quoted = false;
        while (i < tail.size() && (quoted || !parts_arguments(tail[i]))) {
            if (tail[i] == '\\') {
                std::size_t backslashes = 0;
                for (; i < tail.size() && tail[i] == '\\'; ++i)
                    ++backslashes;
                // Three backslashes and a quote give one backslash and a plain quote; after an
                // even number the quote is left for the next round, which opens or closes quoting.
                const bool before_quote = i < tail.size() && tail[i] == '"';
                for (std::size_t n = before_quote ? backslashes / 2 : backslashes; n > 0; --n)
                    *out++ = '\\';
                if (before_quote && backslashes % 2 == 1) {
                    *out++ = '"';
                    ++i;
                }
            } else if (tail[i] == '"') {
                if (quoted && i + 1 < tail.size() && tail[i + 1] == '"') {
                    *out++ = '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                *out++ = tail[i++];
            }
        }
        *out++ = '\0';
    }
}

} // namespace todo::dos
