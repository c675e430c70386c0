// Preloaded into a tool by the fault test: makes one chosen read or write
// of a chosen file ask the system for fewer bytes than the tool asked for,
// so that the tool meets a real short count.  The choice comes from
// TODO_SHORT_IO="CALL NTH SIZE PATH": the NTH (from 1) call of CALL (read
// or write) on a descriptor open on PATH asks for half of what was asked,
// at least 1 byte (SIZE "half"), or for 1 byte (SIZE "one"); with SIZE
// "none" it and every later such call ask for no bytes at all, so that a
// write of a non-zero count keeps returning 0.

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct short_call {
    char call[8] = {};
    long nth = 0;
    bool one_byte = false;
    bool no_bytes = false;
    char path[PATH_MAX] = {};
    long seen = 0;
};

short_call chosen_in_environment()
{
    short_call chosen;
    const char* setting = std::getenv("TODO_SHORT_IO");
    char size[8] = {};
    if (setting == nullptr ||
        std::sscanf(setting, "%7s %ld %7s %4095[^\n]", chosen.call, &chosen.nth, size, chosen.path) != 4)
        chosen.nth = 0;
    chosen.one_byte = std::strcmp(size, "one") == 0;
    chosen.no_bytes = std::strcmp(size, "none") == 0;
    return chosen;
}

short_call* chosen_call()
{
    static short_call chosen = chosen_in_environment();
    return chosen.nth > 0 ? &chosen : nullptr;
}

bool open_on(int fd, const char* path)
{
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t size = ::readlink(link, target, sizeof target - 1);
    if (size < 0)
        return false;
    target[size] = '\0';
    return std::strcmp(target, path) == 0;
}

// The count to ask the system for.
std::size_t count_for(const char* call, int fd, std::size_t size)
{
    short_call* chosen = chosen_call();
    if (chosen == nullptr || std::strcmp(chosen->call, call) != 0 || !open_on(fd, chosen->path))
        return size;
    ++chosen->seen;
    if (chosen->no_bytes && chosen->seen >= chosen->nth)
        return 0;
    if (chosen->seen != chosen->nth)
        return size;
    return chosen->one_byte || size < 2 ? (size > 0 ? 1 : 0) : size / 2;
}

template <typename Function>
Function next_definition(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" ssize_t read(int fd, void* data, std::size_t size)
{
    static const auto real_read = next_definition<ssize_t (*)(int, void*, std::size_t)>("read");
    return real_read(fd, data, count_for("read", fd, size));
}

extern "C" ssize_t write(int fd, const void* data, std::size_t size)
{
    static const auto real_write = next_definition<ssize_t (*)(int, const void*, std::size_t)>("write");
    return real_write(fd, data, count_for("write", fd, size));
}
