// Linked with -Wl,--wrap=__imp__write into test builds of the programs:
// the runtime's _write then fails as on a full disk for every descriptor
// but standard error, as /dev/full does on Linux.

#include <cerrno>

namespace {

using write_call = int (*)(int, const void*, unsigned);

} // namespace

extern "C" {
extern write_call __real___imp__write;
}

namespace {

int full_disk_write(int fd, const void* data, unsigned count)
{
    if (fd == 2)
        return __real___imp__write(fd, data, count);
    errno = ENOSPC;
    return -1;
}

} // namespace

extern "C" {
write_call __wrap___imp__write = full_disk_write;
}
