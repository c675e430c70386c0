// Preloaded by the memory test: makes the heap run short, and counts what
// a program asks of it.  With TODO_HEAP_LIMIT=N in the environment, what
// the program holds of the heap may grow to N bytes; an allocation beyond
// that fails as when the system has no memory to give, and so does every
// one that would take more.  With TODO_FAILED_ALLOCATION=N, the Nth request
// for memory (from 1: each call of malloc, calloc, realloc and the aligned
// forms) fails so, whatever its size; with TODO_FAILED_SIZE_STAYS=1 as
// well, every later request for just as many bytes fails too, as when the
// program asks again for what the system has not got.
// With TODO_ALLOCATION_REPORT=FILE,
// the program's requests are written into FILE at its end, as
// "requests R, reallocations M": M of the R were reallocations of a block
// held.  Once the limit is lifted, nothing more is counted or failed.

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* old, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

std::size_t held = 0;
bool settings_read = false;
std::size_t limit = 0;
unsigned long long failed_request = 0;
bool failed_size_stays = false;
std::size_t failed_size = 0;
bool size_failed = false;
bool lifted = false;
unsigned long long requests = 0;
unsigned long long reallocations = 0;

std::size_t number_in(const char* variable, std::size_t none)
{
    const char* setting = std::getenv(variable);
    return setting != nullptr ? std::strtoull(setting, nullptr, 10) : none;
}

// Read at the first allocation; the programs have one thread.
void read_settings()
{
    if (!settings_read) {
        limit = number_in("TODO_HEAP_LIMIT", ~std::size_t{0});
        failed_request = number_in("TODO_FAILED_ALLOCATION", 0);
        failed_size_stays = number_in("TODO_FAILED_SIZE_STAYS", 0) != 0;
        settings_read = true;
    }
}

// Counts a request for memory, and says whether it may be met.
bool may_take(std::size_t size, std::size_t given_back = 0)
{
    read_settings();
    if (lifted)
        return true;
    ++requests;
    reallocations += given_back > 0 ? 1 : 0;
    if (requests == failed_request) {
        failed_size = size;
        size_failed = failed_size_stays;
    } else if (!(size_failed && size == failed_size) && held - given_back + size <= limit) {
        return true;
    }
    errno = ENOMEM;
    return false;
}

// Runs at the program's end, after its own exit handlers.
__attribute__((destructor)) void report_requests()
{
    const char* file = std::getenv("TODO_ALLOCATION_REPORT");
    if (file == nullptr)
        return;
    char report[64];
    const int size = std::snprintf(report, sizeof report, "requests %llu, reallocations %llu\n", requests, reallocations);
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (size > 0 && ::write(fd, report, static_cast<std::size_t>(size)) != size)
        std::fputs("allocation_shim: cannot write the report\n", stderr);
    ::close(fd);
}

void* taken(void* block)
{
    if (block != nullptr)
        held += malloc_usable_size(block);
    return block;
}

std::size_t size_of(void* block)
{
    return block != nullptr ? malloc_usable_size(block) : 0;
}

} // namespace

// For the coverage build's programs, whose profile is written at their
// end with memory of the heap.
extern "C" void todo_lift_heap_limit()
{
    lifted = true;
}

extern "C" void* malloc(std::size_t size)
{
    return may_take(size) ? taken(__libc_malloc(size)) : nullptr;
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    return count <= ~std::size_t{0} / (size + 1) && may_take(count * size) ? taken(__libc_calloc(count, size))
                                                                           : nullptr;
}

extern "C" void* realloc(void* old, std::size_t size)
{
    const std::size_t old_size = size_of(old);
    if (!may_take(size, old_size))
        return nullptr;
    void* const block = __libc_realloc(old, size);
    if (block != nullptr || size == 0)
        held -= old_size;
    return taken(block);
}

extern "C" void* memalign(std::size_t alignment, std::size_t size)
{
    return may_take(size) ? taken(__libc_memalign(alignment, size)) : nullptr;
}

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return memalign(alignment, size);
}

extern "C" int posix_memalign(void** block, std::size_t alignment, std::size_t size)
{
    void* const aligned = memalign(alignment, size);
    if (aligned == nullptr)
        return ENOMEM;
    *block = aligned;
    return 0;
}

extern "C" void free(void* block)
{
    held -= size_of(block);
    __libc_free(block);
}
