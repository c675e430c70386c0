// Linked into the programs of a build made with TODO_DOS_MEMORY_REPORT, to
// measure them: the stack is painted before main runs, and as the program
// ends a last line on standard error tells how far its heap and its stack
// reached, in bytes:
//
//     memory: heap 48864 of 55808, stack 742 of 4096
//
// The stack's reach runs from its top to the deepest byte that lost its
// paint.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dos/dos_calls.hpp"
#include "dos/start.hpp"

extern "C" {
extern char __heap_end[];
}

namespace todo::dos {
namespace {

constexpr unsigned char paint = 0xa5;
// The stack's top: SP starts at 0, the end of the data segment.
constexpr std::uintptr_t stack_top = 0x10000;
// Bytes under the stack pointer that the painting itself may use.
constexpr std::uintptr_t painter_room = 64;

std::uintptr_t stack_bottom()
{
    return reinterpret_cast<std::uintptr_t>(__heap_end);
}

[[gnu::constructor]] void paint_stack()
{
    std::uintptr_t sp = 0;
    asm volatile("movl %%esp, %0" : "=r"(sp));
    auto* const bottom = reinterpret_cast<volatile unsigned char*>(stack_bottom());
    for (std::uintptr_t i = 0; stack_bottom() + i + painter_room < sp; ++i)
        bottom[i] = paint;
}

std::size_t stack_reach()
{
    const auto* const bottom = reinterpret_cast<const volatile unsigned char*>(stack_bottom());
    std::uintptr_t painted = 0;
    while (stack_bottom() + painted < stack_top && bottom[painted] == paint)
        ++painted;
    return stack_top - stack_bottom() - painted;
}

class line {
public:
    line& operator<<(std::string_view text)
    {
        for (const char c : text)
            bytes_[size_++] = c;
        return *this;
    }
    line& operator<<(std::size_t number)
    {
        char digits[12];
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        while (count > 0)
            bytes_[size_++] = digits[--count];
        return *this;
    }
    void write_to(std::uint16_t handle) const
    {
        registers r;
        r.ax = 0x4000;
        r.bx = handle;
        r.cx = static_cast<std::uint16_t>(size_);
        r.dx = offset_of(bytes_);
        call_dos(r);
    }

private:
    char bytes_[80];
    std::size_t size_ = 0;
};

} // namespace

void report_memory()
{
    const heap& h = program_heap();
    line report;
    report << "memory: heap " << h.peak() << " of " << h.size() << ", stack " << stack_reach() << " of "
           << static_cast<std::size_t>(stack_top - stack_bottom()) << "\r\n";
    report.write_to(2);
}

} // namespace todo::dos
