// RUN.EXE, for the DOS tests: runs one case as COMMAND.COM cannot, with
// standard error to a file and the errorlevel kept, and with no file made
// unless the case runs.
//
//     RUN [/Cn] CASE OUTPUT PROGRAM [ARGUMENTS]
//
// starts PROGRAM (function 4Bh) with ARGUMENTS as they were typed, its
// standard output going to OUTPUT (a name, +NAME to add to the end of
// file NAME as >> does, or - for CASE.OUT) and its standard error to CASE.ERR, and writes its errorlevel to CASE.ST: the
// number and CR LF, or "exec failed" and DOS's error code.  With /Cn,
// handle n (0, 1 or 2) is closed for the program instead, as a parent
// may leave it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dos/dos_calls.hpp"
#include "dos/start.hpp"

namespace {

using todo::dos::call_dos;
using todo::dos::offset_of;
using todo::dos::registers;

struct [[gnu::packed]] exec_parameters {
    std::uint16_t environment; // 0: the runner's own
    std::uint16_t tail_offset;
    std::uint16_t tail_segment;
    std::uint16_t fcb1_offset;
    std::uint16_t fcb1_segment;
    std::uint16_t fcb2_offset;
    std::uint16_t fcb2_segment;
};

// Where the stack was before the exec, which DOS 2 did not keep.
extern "C" std::uint16_t runner_saved_sp;
std::uint16_t runner_saved_sp = 0;

// Splits off the first word of `text`.
std::string_view take_word(std::string_view& text)
{
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    std::size_t end = start;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t')
        ++end;
    const std::string_view word(text.data() + start, end - start);
    text.remove_prefix(end);
    return word;
}

// Copies `text` into `to` with a NUL after it.
char* as_name(std::string_view text, char* to)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        to[i] = text[i];
    to[text.size()] = '\0';
    return to;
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

// Starts `program` and waits for it; its errorlevel, or -1 with DOS's
// error code in `error` when it could not be started.  Every register
// may be lost in the call but CS:IP, so the data segment is found again
// from the code segment.
int run(const char* program, exec_parameters& parameters, std::uint16_t& error)
{
    std::uint16_t ax = 0x4b00;
    std::uint16_t carry = 0;
    asm volatile("pushl %%ebp\n\t"
                 "pushw %%ds\n\t"
                 "movw %%sp, runner_saved_sp\n\t"
                 "int $0x21\n\t"
                 "movw %%cs, %%bp\n\t"
                 "leaw data_segment(%%bp), %%bp\n\t"
                 "movw %%bp, %%ds\n\t"
                 "movw %%bp, %%es\n\t"
                 "movw %%bp, %%ss\n\t"
                 "movw runner_saved_sp, %%sp\n\t"
                 "sbbw %%cx, %%cx\n\t"
                 "popw %%ds\n\t"
                 "popl %%ebp"
                 : "+a"(ax), "=c"(carry)
                 : "d"(offset_of(program)), "b"(offset_of(&parameters))
                 : "memory", "cc", "esi", "edi");
    if (carry != 0) {
        error = ax;
        return -1;
    }
    registers r;
    r.ax = 0x4d00;
    call_dos(r);
    return r.ax & 0xff;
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
    const int fd = create(name);
    if (fd >= 0) {
        write(fd, std::string_view(text, size));
        close(fd);
    }
}

} // namespace

int main(int, char**)
{
    std::string_view tail = todo::dos::command_tail();
    std::string_view case_name = take_word(tail);
    int closed = -1;
    if (case_name.size() == 3 && case_name.substr(0, 2) == "/C" && case_name[2] >= '0' && case_name[2] <= '2') {
        closed = case_name[2] - '0';
        case_name = take_word(tail);
    }
    const std::string_view output = take_word(tail);
    const std::string_view program_word = take_word(tail);
    if (case_name.empty() || case_name.size() > 8 || output.empty() || program_word.empty())
        return 2;

    char out_name[80];
    char err_name[16];
    char status_name[16];
    char program[80];
    as_name(case_name, err_name);
    as_name(".ERR", err_name + case_name.size());
    as_name(case_name, status_name);
    as_name(".ST", status_name + case_name.size());
    if (output == "-") {
        as_name(case_name, out_name);
        as_name(".OUT", out_name + case_name.size());
    } else {
        as_name(output, out_name);
    }
    as_name(program_word, program);

    // The tail the program gets: its arguments as typed, with the space
    // before them, as COMMAND.COM passes them.
    char program_tail[128];
    const std::size_t size = tail.size() < 126 ? tail.size() : 126;
    program_tail[0] = static_cast<char>(size);
    for (std::size_t i = 0; i < size; ++i)
        program_tail[1 + i] = tail[i];
    program_tail[1 + size] = '\r';
    char blank_fcb[37] = {};
    const std::uint16_t segment = todo::dos::data_segment();
    exec_parameters parameters{0, offset_of(program_tail), segment, offset_of(blank_fcb), segment,
                               offset_of(blank_fcb), segment};

    const int saved_in = duplicate(0);
    const int saved_out = duplicate(1);
    const int saved_err = duplicate(2);
    int status = -1;
    std::uint16_t error = 0;
    if ((closed == 1 || redirect(out_name, 1)) && (closed == 2 || redirect(err_name, 2))) {
        if (closed >= 0)
            close(closed);
        status = run(program, parameters, error);
    }
    force_duplicate(saved_in, 0);
    force_duplicate(saved_out, 1);
    force_duplicate(saved_err, 2);
    close(saved_in);
    close(saved_out);
    close(saved_err);
    write_status(status_name, status, error);
    return 0;
}
