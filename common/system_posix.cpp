#include "common/system.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace todo::sys {
namespace {

int last_failure = 0;

template <typename Call>
auto after_interruptions(Call call)
{
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) {
            if (result < 0)
                last_failure = errno;
            return result;
        }
    }
}

file_kind kind_of(mode_t mode)
{
    if (S_ISREG(mode))
        return file_kind::regular;
    if (S_ISDIR(mode))
        return file_kind::directory;
    if (S_ISBLK(mode))
        return file_kind::block_device;
    if (S_ISCHR(mode))
        return file_kind::character_device;
    if (S_ISFIFO(mode))
        return file_kind::pipe;
    if (S_ISSOCK(mode))
        return file_kind::stream;
    return file_kind::other;
}

file_identity identity(const struct stat& status)
{
    return {kind_of(status.st_mode), static_cast<std::uint64_t>(status.st_dev),
            static_cast<std::uint64_t>(status.st_ino), static_cast<std::uint64_t>(status.st_rdev)};
}

// Gives back `fd` when it is open on a file, or closes it and gives -1.
int unless_folder(int fd)
{
    if (fd < 0)
        return fd;
    struct stat status {};
    const bool known = ::fstat(fd, &status) == 0;
    if (known && !S_ISDIR(status.st_mode))
        return fd;
    last_failure = known ? EISDIR : errno;
    ::close(fd);
    return -1;
}

// Lets a pipe that the tools write to hold 1 MiB, where it holds less and
// the system allows it, so that a writer of large blocks waits for its
// reader less often.  Where the system refuses (a user's pipes may take
// only so much) or `fd` is no pipe, nothing changes.
void widen_if_pipe(int fd)
{
#if defined(F_SETPIPE_SZ)
    constexpr int wide = 1 << 20;
    const int size = ::fcntl(fd, F_GETPIPE_SZ);
    if (size > 0 && size < wide)
        static_cast<void>(::fcntl(fd, F_SETPIPE_SZ, wide));
#else
    static_cast<void>(fd);
#endif
}

} // namespace

standard_streams prepare_process()
{
    standard_streams streams;
    for (int fd = standard_input; fd <= standard_error; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The open takes the lowest descriptor free: above `fd` where `fd`
        // was open after all, below it where a lower one was left closed,
        // and then the lowest free from `fd` on is the one.
        int opened = ::open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened < fd) {
            const int moved = ::fcntl(opened, F_DUPFD, fd);
            ::close(opened);
            opened = moved;
        }
        if (opened >= 0 && opened != fd)
            ::close(opened);
        if (opened >= fd)
            continue;
        if (fd == standard_error)
            std::exit(EXIT_FAILURE);
        if (fd == standard_output)
            streams.has_output = false;
    }
    widen_if_pipe(standard_output);
    ::signal(SIGXFSZ, SIG_IGN);
    return streams;
}

int open_for_reading(const char* name)
{
    return unless_folder(after_interruptions([&] { return ::open(name, O_RDONLY | O_CLOEXEC); }));
}

int open_for_reading_at_once(const char* name)
{
    const int fd = unless_folder(after_interruptions([&] { return ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK); }));
    if (fd >= 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
            last_failure = errno;
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

int create_for_writing(const char* name)
{
    const int fd = after_interruptions([&] { return ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); });
    if (fd >= 0)
        widen_if_pipe(fd);
    return fd;
}

std::ptrdiff_t read_some(int fd, char* data, std::size_t size)
{
    return after_interruptions([&] { return ::read(fd, data, size); });
}

bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const auto written = after_interruptions([&] { return ::write(fd, data, size); });
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool close(int fd)
{
    if (::close(fd) == 0)
        return true;
    last_failure = errno;
    return false;
}

bool failed_as_not_open()
{
    return last_failure == EBADF;
}

bool failed_as_absent()
{
    return last_failure == ENOENT;
}

bool seek_to(int fd, std::uint64_t offset)
{
    const auto to = static_cast<off_t>(offset);
    if (::lseek(fd, to, SEEK_SET) == to)
        return true;
    last_failure = errno;
    return false;
}

std::optional<file_identity> identity_of(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        last_failure = errno;
        return std::nullopt;
    }
    return identity(status);
}

std::optional<file_identity> identity_of(const char* name)
{
    struct stat status {};
    if (::stat(name, &status) != 0) {
        last_failure = errno;
        return std::nullopt;
    }
    return identity(status);
}

bool is_terminal(int fd)
{
    return ::isatty(fd) == 1;
}

} // namespace todo::sys
