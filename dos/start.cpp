// The start of a DOS program: the segments, the stack, cleared data, the
// heap, the break and critical-error handlers, and the arguments from the
// command tail and the environment; then main, and its status as the
// errorlevel.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dos/command_line.hpp"
#include "dos/dos_calls.hpp"
#include "dos/start.hpp"

extern "C" {
#if !defined(TODO_DOS_SIMULATED)
extern char __bss_start[];
extern char __bss_end[];
using init_function = void (*)();
extern init_function __init_array_start[];
extern init_function __init_array_end[];
#endif
[[noreturn]] void todo_dos_start(std::uint32_t psp);
[[noreturn]] void todo_dos_end_broken_run();
std::uint8_t todo_dos_ending_on_break = 0;
}

// In a freestanding program main is an ordinary function.
int main(int argc, char** argv);

namespace todo::dos {
namespace {

constexpr std::uint16_t tail_offset = 0x80;
constexpr std::uint16_t environment_segment = 0x2c;
// The environment is at most 32 KiB; the path after it at most 128 bytes.
constexpr std::size_t largest_environment = 0x8000 + 0x80;
constexpr std::size_t longest_path = 128;

char tail[longest_tail];
std::size_t tail_size = 0;
char tail_texts[argument_text_room];
char program_path[longest_path];
char* argument_values[most_arguments + 2];

#if defined(TODO_DOS_SIMULATED)
// The simulated DOS answers "fail" for the critical-error handler it is
// given, and calls the break handler as a function.
void fail_critical_errors() {}

void end_on_break()
{
    if (todo_dos_ending_on_break != 0)
        return;
    todo_dos_ending_on_break = 1;
    todo_dos_end_broken_run();
}

void set_vector(std::uint8_t interrupt, void (*handler)())
{
    registers r;
    r.ax = static_cast<std::uint16_t>(0x2500 | interrupt);
    r.dx = offset_of(reinterpret_cast<const void*>(handler));
    call_dos(r);
}
#else
// DOS asks this handler what to do when a disk or a device fails (a disk
// that is write-protected, a printer that is not there): fail the call,
// which the program then sees as an error, rather than ask the user.
[[gnu::naked]] void fail_critical_errors()
{
    asm("movb $3, %al\n\t"
        "iret");
}

// DOS calls this handler on a Ctrl-C or Ctrl-Break, with the registers of
// the call it found the break at, on the program's stack.  DOS's own
// would end the program with errorlevel 0, as if it had done its work:
// the run ends as a failure instead, writing nothing more.  A break that
// comes while the run ends is let go, and DOS goes on with its call.
[[gnu::naked]] void end_on_break()
{
    asm("pushw %ax\n\t"
        "pushw %ds\n\t"
        "movw %cs, %ax\n\t"
        "addw $data_segment, %ax\n\t"
        "movw %ax, %ds\n\t"
        "cmpb $0, todo_dos_ending_on_break\n\t"
        "jne 1f\n\t"
        "movb $1, todo_dos_ending_on_break\n\t"
        "movw %ax, %es\n\t"
        "cld\n\t"
        "calll todo_dos_end_broken_run\n"
        "1:\n\t"
        "popw %ds\n\t"
        "popw %ax\n\t"
        "iret");
}

// DS:DX is the handler, in the code segment.
void set_vector(std::uint8_t interrupt, void (*handler)())
{
    asm volatile("pushw %%ds\n\t"
                 "pushw %%cs\n\t"
                 "popw %%ds\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 :
                 : "a"(static_cast<std::uint16_t>(0x2500 | interrupt)),
                   "d"(reinterpret_cast<std::uintptr_t>(handler))
                 : "memory");
}
#endif

std::size_t take_arguments(std::uint16_t psp)
{
    const std::size_t size = far_byte(psp, tail_offset);
    for (; tail_size < size && tail_size < longest_tail; ++tail_size) {
        tail[tail_size] = static_cast<char>(far_byte(psp, static_cast<std::uint16_t>(tail_offset + 1 + tail_size)));
        if (tail[tail_size] == '\r')
            break;
    }
    argument_values[0] = program_path;
    const std::uint16_t environment = far_word(psp, environment_segment);
    if (environment != 0) {
        const auto byte_at = [environment](std::size_t i) {
            return far_byte(environment, static_cast<std::uint16_t>(i));
        };
        std::size_t from = program_path_start(byte_at, largest_environment);
        for (std::size_t i = 0; from < largest_environment && i + 1 < longest_path; ++i, ++from) {
            program_path[i] = static_cast<char>(byte_at(from));
            if (program_path[i] == '\0')
                break;
        }
    }
    return 1 + split_command_tail(command_tail(), tail_texts, argument_values + 1);
}

} // namespace

std::string_view command_tail()
{
    return {tail, tail_size};
}

// A program that writes no file aside has none to delete.
[[gnu::weak]] void discard_unfinished_output() {}

} // namespace todo::dos

#if !defined(TODO_DOS_SIMULATED)
// Bits 12 to 15 of the flags stay set on an 8086 or 8088 and stay clear on
// a 286 in real mode; only a 386 or later keeps both.  A test build takes
// the processor for a 286, to see the refusal under DOSBox.
#ifdef TODO_DOS_AS_IF_286
#define TODO_DOS_TRY_HIGH_FLAGS "andw $0x0fff, %ax\n\t"
#else
#define TODO_DOS_TRY_HIGH_FLAGS "orw $0xf000, %ax\n\t"
#endif

// CS is the code segment; DS and ES the PSP's; SS the data segment, and SP
// its top, as the header says.  Everything before
// todo_dos_processor_checked is 8086 code: it must run, and refuse, on a
// processor that has no 386 instructions.
extern "C" [[gnu::naked, gnu::section(".text.start")]] void _start()
{
    asm("pushf\n\t"
        "popw %ax\n\t"
        "movw %ax, %cx\n\t"
        "andw $0x0fff, %ax\n\t"
        "pushw %ax\n\t"
        "popf\n\t"
        "pushf\n\t"
        "popw %ax\n\t"
        "andw $0xf000, %ax\n\t"
        "cmpw $0xf000, %ax\n\t"
        "je .Lbefore_386\n\t"
        "movw %cx, %ax\n\t"
        TODO_DOS_TRY_HIGH_FLAGS
        "pushw %ax\n\t"
        "popf\n\t"
        "pushf\n\t"
        "popw %ax\n\t"
        "pushw %cx\n\t"
        "popf\n\t"
        "testw $0xf000, %ax\n\t"
        "jnz todo_dos_processor_checked\n"
        ".Lbefore_386:\n\t"
        "movw %cs, %ax\n\t"
        "movw %ax, %ds\n\t"
        "movb $0x40, %ah\n\t"
        "movw $2, %bx\n\t"
        "movw $(.Lneeds_386_end - .Lneeds_386), %cx\n\t"
        "movw $.Lneeds_386, %dx\n\t"
        "int $0x21\n\t"
        "movw $0x4c01, %ax\n\t"
        "int $0x21\n\t"
        // In the code segment, so that the heap loses nothing to it.
        ".pushsection .text.needs_386, \"ax\"\n"
        ".Lneeds_386:\n\t"
        ".ascii \"This program needs a 386 or later processor.\\r\\n\"\n"
        ".Lneeds_386_end:\n\t"
        ".popsection\n"
        "todo_dos_processor_checked:\n\t"
        "movw %es, %bx\n\t"
        "movw %ss, %ax\n\t"
        "movw %ax, %ds\n\t"
        "movw %ax, %es\n\t"
        "xorl %esp, %esp\n\t"
        "cld\n\t"
        "movl $__bss_start, %edi\n\t"
        "movl $__bss_end, %ecx\n\t"
        "subl %edi, %ecx\n\t"
        "xorb %al, %al\n\t"
        "rep stosb\n\t"
        "movzwl %bx, %ebx\n\t"
        "pushl %ebx\n\t"
        "calll todo_dos_start");
}
#endif

extern "C" void todo_dos_start(std::uint32_t psp)
{
    using namespace todo::dos;
    // The first call of DOS, so that a break at any later one ends the run
    // as a failure; DOS puts the parent's handler back as the program ends.
    set_vector(0x23, end_on_break);
    set_vector(0x24, fail_critical_errors);
    start_heap();
    const std::size_t count = take_arguments(static_cast<std::uint16_t>(psp));
    argument_values[count] = nullptr;
#if !defined(TODO_DOS_SIMULATED)
    for (init_function* init = __init_array_start; init != __init_array_end; ++init)
        (*init)();
#endif
    std::exit(main(static_cast<int>(count), argument_values));
}

extern "C" void todo_dos_end_broken_run()
{
    todo::dos::discard_unfinished_output();
    std::exit(EXIT_FAILURE);
}
