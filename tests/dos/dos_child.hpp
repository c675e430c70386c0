#pragma once
// What the DOS test programs RUN.EXE and FAILFIND.EXE share to start the
// program of a case: the words of their own command tail and names made
// of them, the tail and
// blank FCBs that the program is handed, the vectors they hook, and the
// exec that waits for the program's errorlevel.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace todo::dos {

// Splits off the first word of `text`, ended by a space or a TAB.
std::string_view take_word(std::string_view& text);

// Copies `text` into `to` with a NUL after it; returns `to`.
char* as_name(std::string_view text, char* to);

// Points `interrupt` at `offset` in segment `segment` (function 25h).
void set_vector(std::uint8_t interrupt, std::uint16_t segment, std::uint16_t offset);

struct [[gnu::packed]] exec_parameters {
    std::uint16_t environment; // 0: the parent's own
    std::uint16_t tail_offset;
    std::uint16_t tail_segment;
    std::uint16_t fcb1_offset;
    std::uint16_t fcb1_segment;
    std::uint16_t fcb2_offset;
    std::uint16_t fcb2_segment;
};

// What the program is started with: its arguments as typed, with the
// space before them, as COMMAND.COM passes them (at most 126 bytes), and
// two blank FCBs.  Made in place, since the parameters point into it.
struct child_start {
    char tail[128];
    char blank_fcb[37];
    exec_parameters parameters;
};
void prepare_child(child_start& start, std::string_view arguments);

// Starts `program` and waits for it; its errorlevel, or -1 with DOS's
// error code in `error` when it could not be started.
int run_child(const char* program, child_start& start, std::uint16_t& error);

} // namespace todo::dos
