// The C library functions that the compiler and the tools call, for DOS:
// memory copies and searches with the 386's string instructions (DS = ES
// on the data segment, so a near address serves both), the heap, and the
// end of the program.

#include <cstddef>
#include <cstdint>

#include "dos/dos_calls.hpp"
#include "dos/heap.hpp"
#include "dos/start.hpp"

extern "C" {
extern char __heap_start[];
extern char __heap_end[];
}

namespace todo::dos {
namespace {

heap the_heap;

} // namespace

void start_heap()
{
    the_heap.reset(__heap_start, __heap_end);
}

const heap& program_heap()
{
    return the_heap;
}

[[gnu::weak]] void report_memory() {}

} // namespace todo::dos

extern "C" {

void* memcpy(void* to, const void* from, std::size_t size) noexcept
{
    void* out = to;
    asm volatile("rep movsb" : "+D"(out), "+S"(from), "+c"(size) : : "memory");
    return to;
}

void* memmove(void* to, const void* from, std::size_t size) noexcept
{
    const auto source = reinterpret_cast<std::uintptr_t>(from);
    const auto target = reinterpret_cast<std::uintptr_t>(to);
    if (target <= source || target >= source + size)
        return memcpy(to, from, size);
    // Overlapping from above: copied from the last byte down.
    void* last_out = static_cast<char*>(to) + size - 1;
    const void* last_in = static_cast<const char*>(from) + size - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(last_out), "+S"(last_in), "+c"(size) : : "memory");
    return to;
}

void* memset(void* to, int byte, std::size_t size) noexcept
{
    void* out = to;
    asm volatile("rep stosb" : "+D"(out), "+c"(size) : "a"(byte) : "memory");
    return to;
}

int memcmp(const void* a, const void* b, std::size_t size) noexcept
{
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (std::size_t i = 0; i < size; ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return 0;
}

void* memchr(const void* data, int byte, std::size_t size) noexcept
{
    if (size == 0)
        return nullptr;
    const void* at = data;
    bool found = false;
    asm volatile("repne scasb" : "+D"(at), "+c"(size), "=@ccz"(found) : "a"(byte) : "memory");
    return found ? const_cast<char*>(static_cast<const char*>(at) - 1) : nullptr;
}

std::size_t strlen(const char* text) noexcept
{
    std::size_t size = 0;
    while (text[size] != '\0')
        ++size;
    return size;
}

void* malloc(std::size_t size) noexcept
{
    return todo::dos::the_heap.allocate(size);
}

void* realloc(void* block, std::size_t size) noexcept
{
    return todo::dos::the_heap.reallocate(block, size);
}

void free(void* block) noexcept
{
    todo::dos::the_heap.release(block);
}

[[noreturn]] void exit(int status) noexcept
{
    todo::dos::report_memory();
    todo::dos::exit_with(static_cast<std::uint8_t>(status));
}

// Ends the program with errorlevel 3, as DOS's C compilers did.
[[noreturn]] void abort() noexcept
{
    todo::dos::exit_with(3);
}

} // extern "C"
