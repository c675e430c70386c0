// RUN.EXE, for the DOS tests: runs one case as COMMAND.COM cannot, with
// standard error to a file and the errorlevel kept, and with no file made
// unless the case runs.
//
//     RUN [/Cn] [/Bk] CASE OUTPUT PROGRAM [ARGUMENTS]
//
// starts PROGRAM (function 4Bh) with ARGUMENTS as they were typed, its
// standard output going to OUTPUT (a name, +NAME to add to the end of
// file NAME as >> does, or - for CASE.OUT) and its standard error to CASE.ERR, and writes its errorlevel to CASE.ST: the
// number and CR LF, or "exec failed" and DOS's error code.  With /Cn,
// handle n (0, 1 or 2) is closed for the program instead, as a parent
// may leave it.  With /Bk, a Ctrl-Break comes at the program's k-th call
// of DOS (from 1, the exec and the end not counted): int 21h is hooked,
// and at that call the program's int 23h handler is called with the
// call's registers and stack, as DOS does when it finds a break there,
// and the call goes on if the handler returns; CASE.BRK then tells the
// function broken into ("break at function 3Fh" and CR LF).  DOSBox
// cannot be made to press the keys.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dos/dos_calls.hpp"
#include "dos/start.hpp"
#include "dos_child.hpp"

namespace {

using todo::dos::as_name;
using todo::dos::call_dos;
using todo::dos::child_start;
using todo::dos::offset_of;
using todo::dos::prepare_child;
using todo::dos::registers;
using todo::dos::run_child;
using todo::dos::set_vector;
using todo::dos::take_word;

// The hook of int 21h and what it shares with the runner: the call to
// break at (0 for none), the calls counted, the function broken into and
// whether the break came, and DOS's own handler, which every call goes on
// to, as offset and segment.
extern "C" {
std::uint16_t runner_break_at = 0;
std::uint16_t runner_calls = 0;
std::uint8_t runner_broken_function = 0;
std::uint8_t runner_broken = 0;
std::uint16_t runner_dos_handler[2] = {};
void runner_hook_dos();
}

// Entered from the program's int 21h, with its registers and its stack;
// DS is found from the code segment.  The far address of DOS's handler is
// put under the saved BP, for the far return that goes on to it with the
// program's own interrupt frame on top.
[[gnu::naked]] void runner_hook_dos()
{
    asm("subw $4, %sp\n\t"
        "pushw %bp\n\t"
        "movw %sp, %bp\n\t"
        "pushw %ds\n\t"
        "pushw %ax\n\t"
        "movw %cs, %ax\n\t"
        "addw $data_segment, %ax\n\t"
        "movw %ax, %ds\n\t"
        "movw runner_dos_handler, %ax\n\t"
        "movw %ax, 2(%bp)\n\t"
        "movw runner_dos_handler+2, %ax\n\t"
        "movw %ax, 4(%bp)\n\t"
        "popw %ax\n\t"
        "cmpw $0, runner_break_at\n\t"
        "je 1f\n\t"
        "cmpb $0x4b, %ah\n\t"
        "je 1f\n\t"
        "cmpb $0x4c, %ah\n\t"
        "jne 2f\n\t"
        // The program ends: the runner's own calls that follow are not its.
        "movw $0, runner_break_at\n\t"
        "jmp 1f\n"
        "2:\n\t"
        "incw runner_calls\n\t"
        "pushw %ax\n\t"
        "movw runner_calls, %ax\n\t"
        "cmpw runner_break_at, %ax\n\t"
        "popw %ax\n\t"
        "jne 1f\n\t"
        "movw $0, runner_break_at\n\t"
        "movb %ah, runner_broken_function\n\t"
        "movb $1, runner_broken\n\t"
        "popw %ds\n\t"
        "popw %bp\n\t"
        "addw $4, %sp\n\t"
        "int $0x23\n\t"
        // The handler returned: the call is made as it was asked.
        "jmp runner_hook_dos\n"
        "1:\n\t"
        "popw %ds\n\t"
        "popw %bp\n\t"
        "lret");
}

// A break handler as DOS's own: it ends the program with errorlevel 0.
// The program is given it in place of the runner's (the start code's),
// as a program started by COMMAND.COM gets one that ends it so; DOSBox's,
// an int 20h in its shell's PSP, takes the shell for the program ending.
[[gnu::naked]] void end_as_dos_does()
{
    asm("movw $0x4c00, %ax\n\t"
        "int $0x21");
}

// Points `interrupt` at `handler`, in the runner's code segment.
void set_vector(std::uint8_t interrupt, void (*handler)())
{
    std::uint16_t segment = 0;
    asm("movw %%cs, %0" : "=r"(segment));
    set_vector(interrupt, segment, static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(handler)));
}

int create(const char* name)
{
    registers r;
    r.ax = 0x3c00;
    r.dx = offset_of(name);
    return call_dos(r) ? r.ax : -1;
}

int duplicate(int fd)
{
    registers r;
    r.ax = 0x4500;
    r.bx = static_cast<std::uint16_t>(fd);
    return call_dos(r) ? r.ax : -1;
}

void force_duplicate(int fd, int onto)
{
    registers r;
    r.ax = 0x4600;
    r.bx = static_cast<std::uint16_t>(fd);
    r.cx = static_cast<std::uint16_t>(onto);
    call_dos(r);
}

void close(int fd)
{
    registers r;
    r.ax = 0x3e00;
    r.bx = static_cast<std::uint16_t>(fd);
    call_dos(r);
}

void write(int fd, std::string_view text)
{
    registers r;
    r.ax = 0x4000;
    r.bx = static_cast<std::uint16_t>(fd);
    r.cx = static_cast<std::uint16_t>(text.size());
    r.dx = offset_of(text.data());
    call_dos(r);
}

// Opens `name` for writing at its end.
int open_at_end(const char* name)
{
    registers r;
    r.ax = 0x3d01;
    r.dx = offset_of(name);
    if (!call_dos(r))
        return -1;
    const int fd = r.ax;
    r.ax = 0x4202;
    r.bx = static_cast<std::uint16_t>(fd);
    r.cx = 0;
    r.dx = 0;
    call_dos(r);
    return fd;
}

// Puts a new file, or the device, named `name` on handle `onto`; with a
// + before the name, the file as it is, to be written at its end.
bool redirect(const char* name, int onto)
{
    const int fd = name[0] == '+' ? open_at_end(name + 1) : create(name);
    if (fd < 0)
        return false;
    force_duplicate(fd, onto);
    close(fd);
    return true;
}

// Writes `text` into a new file `name`.
void write_file(const char* name, std::string_view text)
{
    const int fd = create(name);
    if (fd >= 0) {
        write(fd, text);
        close(fd);
    }
}

void write_break(const char* name, std::uint8_t function)
{
    char text[] = "break at function ..h\r\n";
    constexpr char digits[] = "0123456789ABCDEF";
    text[18] = digits[function >> 4];
    text[19] = digits[function & 0xf];
    write_file(name, std::string_view(text, sizeof text - 1));
}

void write_status(const char* name, int status, std::uint16_t error)
{
    char text[24];
    std::size_t size = 0;
    if (status < 0) {
        for (const char c : std::string_view("exec failed "))
            text[size++] = c;
        status = error;
    }
    char digits[6];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + status % 10);
        status /= 10;
    } while (status > 0);
    while (count > 0)
        text[size++] = digits[--count];
    text[size++] = '\r';
    text[size++] = '\n';
    write_file(name, std::string_view(text, size));
}

} // namespace

int main(int, char**)
{
    std::string_view tail = todo::dos::command_tail();
    std::string_view case_name = take_word(tail);
    int closed = -1;
    if (case_name.size() == 3 && case_name.starts_with("/C") && case_name[2] >= '0' && case_name[2] <= '2') {
        closed = case_name[2] - '0';
        case_name = take_word(tail);
    }
    std::uint16_t break_at = 0;
    if (case_name.size() > 2 && case_name.starts_with("/B")) {
        for (const char digit : std::string_view(case_name.data() + 2, case_name.size() - 2))
            break_at = static_cast<std::uint16_t>(break_at * 10 + (digit - '0'));
        case_name = take_word(tail);
    }
    const std::string_view output = take_word(tail);
    const std::string_view program_word = take_word(tail);
    if (case_name.empty() || case_name.size() > 8 || output.empty() || program_word.empty())
        return 2;

    char out_name[80];
    char err_name[16];
    char status_name[16];
    char break_name[16];
    char program[80];
    as_name(case_name, err_name);
    as_name(".ERR", err_name + case_name.size());
    as_name(case_name, status_name);
    as_name(".ST", status_name + case_name.size());
    as_name(case_name, break_name);
    as_name(".BRK", break_name + case_name.size());
    if (output == "-") {
        as_name(case_name, out_name);
        as_name(".OUT", out_name + case_name.size());
    } else {
        as_name(output, out_name);
    }
    as_name(program_word, program);

    child_start start;
    prepare_child(start, tail);

    const int saved_in = duplicate(0);
    const int saved_out = duplicate(1);
    const int saved_err = duplicate(2);
    int status = -1;
    std::uint16_t error = 0;
    if ((closed == 1 || redirect(out_name, 1)) && (closed == 2 || redirect(err_name, 2))) {
        if (closed >= 0)
            close(closed);
        set_vector(0x23, end_as_dos_does);
        if (break_at != 0) {
            runner_dos_handler[0] = todo::dos::far_word(0, 0x21 * 4);
            runner_dos_handler[1] = todo::dos::far_word(0, 0x21 * 4 + 2);
            runner_break_at = break_at;
            set_vector(0x21, runner_hook_dos);
        }
        status = run_child(program, start, error);
        if (break_at != 0) {
            runner_break_at = 0;
            set_vector(0x21, runner_dos_handler[1], runner_dos_handler[0]);
        }
    }
    force_duplicate(saved_in, 0);
    force_duplicate(saved_out, 1);
    force_duplicate(saved_err, 2);
    close(saved_in);
    close(saved_out);
    close(saved_err);
    write_status(status_name, status, error);
    if (runner_broken != 0)
        write_break(break_name, runner_broken_function);
    return 0;
}
