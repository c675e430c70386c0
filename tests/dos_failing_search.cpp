// FAILFIND.EXE, for the DOS tests: makes one step of a search for names
// fail, as DOSBox never does of its own.
//
//     FAILFIND K PROGRAM [ARGUMENTS]
//
// starts PROGRAM (function 4Bh) with ARGUMENTS as they were typed, with
// int 21h hooked so that the K-th call of function 4Eh or 4Fh (find first,
// find next) that it makes fails with error 53h, as a critical error
// answered "fail" does; every other call goes on to DOS.  Ends with the
// program's errorlevel, or 255 when it could not be started.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dos/dos_calls.hpp"
#include "dos/start.hpp"

// The hook runs on the program's segments, so what it keeps is in the
// code segment, found through CS.
asm(".pushsection .text.failing_search, \"ax\"\n"
    ".globl failing_search_hook\n"
    "failing_search_hook:\n"
    "    cmpb $0x4e, %ah\n"
    "    je 1f\n"
    "    cmpb $0x4f, %ah\n"
    "    jne 2f\n"
    "1:  decw %cs:failing_search_left\n"
    "    jnz 2f\n"
    "    movw $0x53, %ax\n"
    "    sti\n"
    "    stc\n"
    "    lretw $2\n"
    "2:  ljmpw *%cs:failing_search_dos\n"
    ".globl failing_search_left\n"
    "failing_search_left: .word 0\n"
    ".globl failing_search_dos\n"
    "failing_search_dos: .word 0, 0\n"
    ".popsection");

extern "C" {
void failing_search_hook();
// Where the stack was before the exec, which DOS 2 did not keep.
extern "C" std::uint16_t failing_search_saved_sp;
std::uint16_t failing_search_saved_sp = 0;
}

namespace {

using todo::dos::call_dos;
using todo::dos::offset_of;
using todo::dos::registers;

struct [[gnu::packed]] exec_parameters {
    std::uint16_t environment; // 0: this program's own
    std::uint16_t tail_offset;
    std::uint16_t tail_segment;
    std::uint16_t fcb1_offset;
    std::uint16_t fcb1_segment;
    std::uint16_t fcb2_offset;
    std::uint16_t fcb2_segment;
};

std::string_view take_word(std::string_view& text)
{
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ')
        ++start;
    std::size_t end = start;
    while (end < text.size() && text[end] != ' ')
        ++end;
    const std::string_view word(text.data() + start, end - start);
    text.remove_prefix(end);
    return word;
}

// Sets the vector of int 21h to SEGMENT:OFFSET.
void set_dos_vector(std::uint16_t segment, std::uint16_t offset)
{
    asm volatile("pushw %%ds\n\t"
                 "movw %%bx, %%ds\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 :
                 : "a"(std::uint16_t{0x2521}), "b"(segment), "d"(offset)
                 : "memory");
}

void hook_dos(std::uint16_t left)
{
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    asm volatile("pushw %%es\n\t"
                 "int $0x21\n\t"
                 "movw %%es, %%cx\n\t"
                 "popw %%es"
                 : "=c"(segment), "=b"(offset)
                 : "a"(std::uint16_t{0x3521})
                 : "memory");
    asm volatile("movw %0, %%cs:failing_search_left\n\t"
                 "movw %1, %%cs:failing_search_dos\n\t"
                 "movw %2, %%cs:failing_search_dos+2"
                 :
                 : "r"(left), "r"(offset), "r"(segment)
                 : "memory");
    std::uint16_t code = 0;
    asm("movw %%cs, %0" : "=r"(code));
    set_dos_vector(code, static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&failing_search_hook)));
}

void unhook_dos()
{
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    asm volatile("movw %%cs:failing_search_dos, %0\n\t"
                 "movw %%cs:failing_search_dos+2, %1"
                 : "=r"(offset), "=r"(segment));
    set_dos_vector(segment, offset);
}

// Starts `program` and waits for it, as RUN.EXE does; its errorlevel, or
// -1 when it could not be started.
int run(const char* program, exec_parameters& parameters)
{
    std::uint16_t ax = 0x4b00;
    std::uint16_t carry = 0;
    asm volatile("pushl %%ebp\n\t"
                 "pushw %%ds\n\t"
                 "movw %%sp, failing_search_saved_sp\n\t"
                 "int $0x21\n\t"
                 "movw %%cs, %%bp\n\t"
                 "leaw data_segment(%%bp), %%bp\n\t"
                 "movw %%bp, %%ds\n\t"
                 "movw %%bp, %%es\n\t"
                 "movw %%bp, %%ss\n\t"
                 "movw failing_search_saved_sp, %%sp\n\t"
                 "sbbw %%cx, %%cx\n\t"
                 "popw %%ds\n\t"
                 "popl %%ebp"
                 : "+a"(ax), "=c"(carry)
                 : "d"(offset_of(program)), "b"(offset_of(&parameters))
                 : "memory", "cc", "esi", "edi");
    if (carry != 0)
        return -1;
    registers r;
    r.ax = 0x4d00;
    call_dos(r);
    return r.ax & 0xff;
}

} // namespace

int main(int, char**)
{
    std::string_view tail = todo::dos::command_tail();
    const std::string_view count = take_word(tail);
    const std::string_view program_word = take_word(tail);
    if (count.empty() || program_word.empty() || program_word.size() >= 80)
        return 255;
    std::uint16_t left = 0;
    for (const char digit : count)
        left = static_cast<std::uint16_t>(left * 10 + (digit - '0'));

    char program[80];
    for (std::size_t i = 0; i < program_word.size(); ++i)
        program[i] = program_word[i];
    program[program_word.size()] = '\0';
    char program_tail[128];
    program_tail[0] = static_cast<char>(tail.size());
    for (std::size_t i = 0; i < tail.size(); ++i)
        program_tail[1 + i] = tail[i];
    program_tail[1 + tail.size()] = '\r';
    char blank_fcb[37] = {};
    const std::uint16_t segment = todo::dos::data_segment();
    exec_parameters parameters{0, offset_of(program_tail), segment, offset_of(blank_fcb), segment,
                               offset_of(blank_fcb), segment};

    hook_dos(left);
    const int status = run(program, parameters);
    unhook_dos();
    return status < 0 ? 255 : status;
}
