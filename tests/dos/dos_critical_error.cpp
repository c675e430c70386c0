// INT24.EXE, for the DOS tests: raises the critical error that DOS raises
// for a disk that is write-protected and prints what the handler of the
// start-up code answers.  DOSBox never raises one of its own.

#include <cstdint>
#include <string_view>

#include "dos/dos_calls.hpp"

int main(int, char**)
{
    // A write on drive A failed; failing, retrying and ignoring allowed.
    std::uint16_t ax = 0x3900;
    asm volatile("int $0x24" : "+a"(ax) : "D"(std::uint16_t{0}) : "memory", "cc");
    const std::string_view answer = (ax & 0xff) == 3 ? "the critical-error handler fails the call\r\n"
                                                     : "the critical-error handler answers something else\r\n";
    todo::dos::registers r;
    r.ax = 0x4000;
    r.bx = 1;
    r.cx = static_cast<std::uint16_t>(answer.size());
    r.dx = todo::dos::offset_of(answer.data());
    return todo::dos::call_dos(r) ? 0 : 1;
}
