/*
 * Takes words off a command tail, points interrupt vectors, and runs a child program under DOS for
 * its errorlevel. A caller fills a child_start with prepare_child and hands the same object to
 * run_child, since DOS reads the tail and FCBs through the addresses stored in it. Names and
 * blocks go to DOS as offsets, so they must lie in the data segment.
 */
#include "dos_child.hpp"

#include "dos/dos_calls.hpp"

// Where the stack was before the exec, which DOS 2 did not keep.
extern "C" std::uint16_t child_saved_sp;
std::uint16_t child_saved_sp = 0;

namespace todo::dos {

// The blank after the word stays in the text: " 3 PROG a" gives "3" and leaves " PROG a".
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

char* as_name(std::string_view text, char* to)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        to[i] = text[i];
    to[text.size()] = '\0';
    return to;
}

// DOS takes the handler's segment in DS, so DS is saved around the call.
void set_vector(std::uint8_t interrupt, std::uint16_t segment, std::uint16_t offset)
{
    asm volatile("pushw %%ds\n\t"
                 "movw %%cx, %%ds\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 :
                 : "a"(static_cast<std::uint16_t>(0x2500 | interrupt)), "c"(segment), "d"(offset)
                 : "memory");
}

void prepare_child(child_start& start, std::string_view arguments)
{
    // The count byte, 126 characters and the CR fill the 128 bytes; longer arguments are cut.
    const std::size_t size = arguments.size() < 126 ? arguments.size() : 126;
    start.tail[0] = static_cast<char>(size);
    for (std::size_t i = 0; i < size; ++i)
        start.tail[1 + i] = arguments[i];
    start.tail[1 + size] = '\r';
    for (char& byte : start.blank_fcb)
        byte = 0;
    const std::uint16_t segment = data_segment();
    start.parameters = {0, offset_of(start.tail), segment, offset_of(start.blank_fcb), segment,
                        offset_of(start.blank_fcb), segment};
}

// Every register may be lost in the exec but CS:IP, so the data segment
// is found again from the code segment.
int run_child(const char* program, child_start& start, std::uint16_t& error)
{
    std::uint16_t ax = 0x4b00;
    std::uint16_t carry = 0;
    // DS is restored first, as the saved SP is read through it. The moves and leaw leave DOS's
    // carry alone until sbbw turns it into 0 or FFFFh.
    asm volatile("pushl %%ebp\n\t"
                 "pushw %%ds\n\t"
                 "movw %%sp, child_saved_sp\n\t"
                 "int $0x21\n\t"
                 "movw %%cs, %%bp\n\t"
                 "leaw data_segment(%%bp), %%bp\n\t"
                 "movw %%bp, %%ds\n\t"
                 "movw %%bp, %%es\n\t"
                 "movw %%bp, %%ss\n\t"
                 "movw child_saved_sp, %%sp\n\t"
                 "sbbw %%cx, %%cx\n\t"
                 "popw %%ds\n\t"
                 "popl %%ebp"
                 : "+a"(ax), "=c"(carry)
                 : "d"(offset_of(program)), "b"(offset_of(&start.parameters))
                 : "memory", "cc", "esi", "edi");
    if (carry != 0) {
        error = ax;
        return -1;
    }
    registers r;
    r.ax = 0x4d00;
    call_dos(r);
    // AH tells how the program ended; without it the result is 0 to 255, never -1.
    return r.ax & 0xff;
}

} // namespace todo::dos
