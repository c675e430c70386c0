// Preloaded by the memory test: makes the heap run short.  With
// TODO_HEAP_LIMIT=N in the environment, what the program holds of the heap
// may grow to N bytes; an allocation beyond that fails as when the system
// has no memory to give, and so does every one that would take more.

#include <malloc.h>

#include <cerrno>
#include <cstddef>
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
bool limit_read = false;
std::size_t limit = 0;
bool lifted = false;

// Read at the first allocation; the programs have one thread.
std::size_t heap_limit()
{
    if (!limit_read) {
        const char* setting = std::getenv("TODO_HEAP_LIMIT");
        limit = setting != nullptr ? std::strtoull(setting, nullptr, 10) : ~std::size_t{0};
        limit_read = true;
    }
    return lifted ? ~std::size_t{0} : limit;
}

bool may_take(std::size_t size, std::size_t given_back = 0)
{
    if (held - given_back + size <= heap_limit())
        return true;
    errno = ENOMEM;
    return false;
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
