/*
 * Runs a program as a child and exchanges bytes with it, with time limits on waiting and reading.
 * The constructor builds the argument list, forks, and has the child set up descriptors 0 to 2 and
 * its file size limit before it executes the program. The parent keeps only the process id, which
 * is -1 once the child has been collected; wait and the destructor both rely on that. The pipe and
 * the read and write helpers serve the parent's side of the conversation.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace todo::test {
namespace {

// Above every descriptor the child's standard ones are made from.
constexpr int first_spare_descriptor = 100;

// Runs in the child between fork and exec, so only calls that are safe
// there.  Every source descriptor is moved out of the way first, since the
// test itself may hold one of 0 to 2 for something else.
[[noreturn]] void start_child(const char* program, char* const* argv, const std::array<child_stream, 3>& streams,
                              std::size_t max_file_size)
{
    // -1 stays for a stream that is to be closed.
    std::array<int, 3> sources{-1, -1, -1};
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const auto& stream = streams[i];
        // F_DUPFD takes the lowest free number from this one up, so the copies land at 100 or
        // above and never on 0 to 2.
        const int spare = first_spare_descriptor + static_cast<int>(i);
        if (stream.what == child_stream::kind::descriptor) {
            sources[i] = ::fcntl(stream.fd, F_DUPFD, spare);
        } else if (stream.what == child_stream::kind::file) {
            // The mode matters only when the flags ask for the file to be created.
            const int opened = ::open(stream.path.c_str(), stream.flags, 0644);
            sources[i] = opened < 0 ? -1 : ::fcntl(opened, F_DUPFD, spare);
            ::close(opened);
        }
        // 127 is also the status when execve fails, so a caller sees one value for a child that
        // never ran its program. _exit skips exit handlers and the flushing of buffers copied from
        // the test.
        if (stream.what != child_stream::kind::closed && sources[i] < 0)
            ::_exit(127);
    }
    // A second pass, begun only when all sources are out of the way. If stream 1 came from the
    // test's descriptor 2 and stream 2 from its 1, copying directly would overwrite one before it
    // was used.
    for (int fd = 0; fd < 3; ++fd) {
        const int source = sources[static_cast<std::size_t>(fd)];
        if (source < 0)
            ::close(fd);
        else if (::dup2(source, fd) != fd)
            ::_exit(127);
    }
    for (const int source : sources)
        if (source > 2)
            ::close(source);
    // Only the soft limit: the hard one is left where it was, so that the
    // coverage build's programs can lift the limit to write their profile.
    rlimit limit{};
    // 0 means no limit. The limit survives execve, and a write beyond it raises SIGXFSZ, which by
    // default ends the child, so that wait then returns -1.
    if (max_file_size > 0 && ::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = max_file_size;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(program, argv, environ);
    ::_exit(127);
}

} // namespace

child_process::child_process(const std::string& program, const std::vector<std::string>& args,
                             const std::array<child_stream, 3>& streams, std::size_t max_file_size)
{
    // The strings are complete before pointers to them are taken, since a growing vector would
    // move them. All of this happens before the fork, because allocating memory in the child is
    // not safe.
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("cannot start " + program);
    if (pid_ == 0)
        start_child(program.c_str(), argv.data(), streams, max_file_size);
}

child_process::~child_process()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

// waitpid has no time limit of its own, so this asks every 2 ms without blocking. The deadline is
// looked at after asking, so a child that has already ended is reported even with a limit of 0.
std::optional<int> child_process::wait(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            // Marks the child as collected. Its number may now go to another process, which the
            // destructor must not kill.
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (ended < 0 && errno != EINTR)
            throw std::runtime_error("cannot wait for a child");
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string find_program(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
    while (!folders.empty()) {
        const auto colon = folders.find(':');
        const auto folder = folders.substr(0, colon);
        // Takes off the folder and its colon. With "/a:/b" the first round leaves "/b", and the
        // second finds no colon and leaves nothing, which ends the loop.
        folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
        const auto candidate = std::filesystem::path(folder) / name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

pipe_ends::pipe_ends()
{
    int ends[2];
    // Close-on-exec keeps these ends out of started programs, except as the copies made for them.
    // A child holding a stray writing end would keep a reader from ever seeing the end of the
    // data.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
    reading = ends[0];
    writing = ends[1];
}

pipe_ends::~pipe_ends()
{
    close_reading();
    close_writing();
}

void pipe_ends::close_reading()
{
    if (reading >= 0)
        ::close(reading);
    // With -1 here a second call, or the destructor after an early close, does nothing instead of
    // closing a number that has since been reused.
    reading = -1;
}

void pipe_ends::close_writing()
{
    if (writing >= 0)
        ::close(writing);
    writing = -1;
}

std::string read_for(int fd, std::size_t wanted, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string got;
    while (got.size() < wanted) {
        // Worked out again each round, so interruptions and small pieces do not extend the limit.
        // The cast drops fractions, so less than 1 ms left counts as none.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            break;
        char buffer[4096];
        // Never reads past `wanted`; later bytes stay in the descriptor for the next call. For
        // 5000 wanted bytes the first read asks for 4096 and, if it gets them, the next for 904.
        const auto size = ::read(fd, buffer, std::min(sizeof buffer, wanted - got.size()));
        if (size < 0 && errno == EINTR)
            continue;
        if (size <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(size));
    }
    return got;
}

// A tool that ends before it has read all is a failure to report, not a
// SIGPIPE that ends the whole test run; the signal is blocked in this
// thread only while it writes, and taken off again if it came.
bool write_all_to(int fd, std::string_view bytes)
{
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    bool written_all = true;
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            written_all = false;
            break;
        }
        // A write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    const timespec no_wait{0, 0};
    // Has to come before the mask is restored, or a pending SIGPIPE would be delivered at that
    // moment. The zero timeout makes the call return at once when none is pending.
    while (::sigtimedwait(&pipe_signal, nullptr, &no_wait) == SIGPIPE) {
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return written_all;
}

} // namespace todo::test
