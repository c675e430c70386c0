#pragma once
// Calls of DOS (int 21h) and reads of memory outside the program's data
// segment, for the DOS start-up code and the DOS system file only.  The
// code runs in real mode with DS, ES and SS on the data segment, so that
// an address of the program's data is its 16-bit offset there.

#include <cstdint>

namespace todo::dos {

struct registers {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::uint16_t cx = 0;
    std::uint16_t dx = 0;
    std::uint16_t si = 0;
    std::uint16_t di = 0;
};

#if defined(TODO_DOS_SIMULATED)

// On the host a test program takes DOS's place: it gives these, and turns
// the offsets it handed out back into the addresses they stand for.
bool call_dos(registers& r);
std::uint16_t offset_of(const void* p);
std::uint16_t data_segment();
std::uint8_t far_byte(std::uint16_t segment, std::uint16_t offset);
std::uint16_t far_word(std::uint16_t segment, std::uint16_t offset);
[[noreturn]] void exit_with(std::uint8_t status);

#else

// False when DOS reports a failure (the carry flag); AX then holds the
// error code.
inline bool call_dos(registers& r)
{
    bool failed = false;
    asm volatile("int $0x21"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), "=@ccc"(failed)
                 :
                 : "memory");
    return !failed;
}

// The offset of the program's data at `p` in the data segment.
inline std::uint16_t offset_of(const void* p)
{
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

inline std::uint16_t data_segment()
{
    std::uint16_t segment = 0;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

inline std::uint8_t far_byte(std::uint16_t segment, std::uint16_t offset)
{
    std::uint8_t byte = 0;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
                 : "=q"(byte)
                 : "r"(segment), "r"(std::uint32_t{offset})
                 : "memory");
    return byte;
}

inline std::uint16_t far_word(std::uint16_t segment, std::uint16_t offset)
{
    return static_cast<std::uint16_t>(far_byte(segment, offset) |
                                      far_byte(segment, static_cast<std::uint16_t>(offset + 1)) << 8);
}

[[noreturn]] inline void exit_with(std::uint8_t status)
{
    asm volatile("int $0x21" : : "a"(std::uint16_t{0x4c00} | status));
    __builtin_unreachable();
}

#endif

} // namespace todo::dos
