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

#include "dos/start.hpp"
#include "dos_child.hpp"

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

extern "C" void failing_search_hook();

namespace {

using todo::dos::set_vector;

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
    set_vector(0x21, code, static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&failing_search_hook)));
}

void unhook_dos()
{
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    asm volatile("movw %%cs:failing_search_dos, %0\n\t"
                 "movw %%cs:failing_search_dos+2, %1"
                 : "=r"(offset), "=r"(segment));
    set_vector(0x21, segment, offset);
}

} // namespace

int main(int, char**)
{
    std::string_view tail = todo::dos::command_tail();
    const std::string_view count = todo::dos::take_word(tail);
    const std::string_view program_word = todo::dos::take_word(tail);
    if (count.empty() || program_word.empty() || program_word.size() >= 80)
        return 255;
    std::uint16_t left = 0;
    for (const char digit : count)
        left = static_cast<std::uint16_t>(left * 10 + (digit - '0'));

    char program[80];
    todo::dos::as_name(program_word, program);
    todo::dos::child_start start;
    todo::dos::prepare_child(start, tail);

    hook_dos(left);
    std::uint16_t error = 0;
    const int status = todo::dos::run_child(program, start, error);
    unhook_dos();
    return status < 0 ? 255 : status;
}
