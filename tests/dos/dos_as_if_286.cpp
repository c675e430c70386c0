// AS286.EXE, for the DOS tests: linked with the start-up code that takes
// the processor for a 286, which must refuse to run it, so that this main
// is never reached.

#include <cstdint>
#include <string_view>

#include "dos/dos_calls.hpp"

int main(int, char**)
{
    constexpr std::string_view ran = "the 386 code ran\r\n";
    todo::dos::registers r;
    r.ax = 0x4000;
    r.bx = 1;
    r.cx = static_cast<std::uint16_t>(ran.size());
    r.dx = todo::dos::offset_of(ran.data());
    return todo::dos::call_dos(r) ? 0 : 1;
}
