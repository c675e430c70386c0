#pragma once
// How DOS text writes a line feed: as CR LF.  The writer translates its
// text so, and code that writes straight into the writer's buffer writes
// its line ends with these.

#include <string_view>

namespace todo {

inline constexpr std::string_view dos_line_end = "\r\n";

// Writes a line end at `out`; returns where it stopped.
inline char* write_dos_line_end(char* out)
{
    out[0] = '\r';
    out[1] = '\n';
    return out + 2;
}

// Writes `c` at `out` as DOS text has it, a line feed as CR LF.
inline char* write_dos_character(char* out, char c)
{
    if (c == '\n')
        *out++ = '\r';
    *out++ = c;
    return out;
}

} // namespace todo
