#pragma once
// Included first into each source of a DOS program built over the
// simulated DOS: the C library functions that dos/libc.cpp defines, and
// that the program's code calls, under names of their own, so that they
// are not the host's.  The standard headers come first, since they take
// back any macro of these names.

#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" {
void* todo_dos_malloc(std::size_t size) noexcept;
void* todo_dos_realloc(void* block, std::size_t size) noexcept;
void todo_dos_free(void* block) noexcept;
[[noreturn]] void todo_dos_exit(int status) noexcept;
[[noreturn]] void todo_dos_abort() noexcept;
void* todo_dos_memcpy(void* to, const void* from, std::size_t size) noexcept;
void* todo_dos_memmove(void* to, const void* from, std::size_t size) noexcept;
void* todo_dos_memset(void* to, int byte, std::size_t size) noexcept;
int todo_dos_memcmp(const void* a, const void* b, std::size_t size) noexcept;
void* todo_dos_memchr(const void* data, int byte, std::size_t size) noexcept;
std::size_t todo_dos_strlen(const char* text) noexcept;
}

namespace std {
using ::todo_dos_abort;
using ::todo_dos_exit;
using ::todo_dos_free;
using ::todo_dos_malloc;
using ::todo_dos_memchr;
using ::todo_dos_memcmp;
using ::todo_dos_memcpy;
using ::todo_dos_memmove;
using ::todo_dos_memset;
using ::todo_dos_realloc;
using ::todo_dos_strlen;
} // namespace std

#define malloc todo_dos_malloc
#define realloc todo_dos_realloc
#define free todo_dos_free
#define exit todo_dos_exit
#define abort todo_dos_abort
#define memcpy todo_dos_memcpy
#define memmove todo_dos_memmove
#define memset todo_dos_memset
#define memcmp todo_dos_memcmp
#define memchr todo_dos_memchr
#define strlen todo_dos_strlen
