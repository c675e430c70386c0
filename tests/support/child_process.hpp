#pragma once
// Starting a built program with its standard descriptors set to pipes,
// terminals, files or closed, and waiting for it with a time limit, so that
// a program that hangs fails its test instead of stalling the run.

#include <sys/types.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace todo::test {

// What one of the standard descriptors 0 to 2 of a child is.
struct child_stream {
    enum class kind { closed, descriptor, file };
    kind what = kind::closed;
    int fd = -1;      // kind::descriptor: a descriptor of the test, duplicated
    std::string path; // kind::file: opened with `flags`
    int flags = 0;

    static child_stream closed() { return {}; }
    static child_stream from(int fd) { return {kind::descriptor, fd, {}, 0}; }
    static child_stream file(std::string path, int flags) { return {kind::file, -1, std::move(path), flags}; }
};

class child_process {
public:
    // Starts `program` with `args`.  A nonzero `max_file_size` limits what
    // the child may write into any file, so a runaway child cannot fill the
    // disk.
    child_process(const std::string& program, const std::vector<std::string>& args,
                  const std::array<child_stream, 3>& streams, std::size_t max_file_size = 0);
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;
    // Kills the child if it is still running.
    ~child_process();

    // The exit status, or -1 when the child did not exit normally; nothing
    // when it did not end within `limit` (it is then killed).
    std::optional<int> wait(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
};

// Where `name` is found on the PATH; empty when it is not.
std::string find_program(const std::string& name);

// A pair of descriptors that close themselves.
struct pipe_ends {
    pipe_ends();
    ~pipe_ends();
    pipe_ends(const pipe_ends&) = delete;
    pipe_ends& operator=(const pipe_ends&) = delete;
    void close_reading();
    void close_writing();
    int reading = -1;
    int writing = -1;
};

// Reads from `fd` until `wanted` bytes have come, the data ends, or `limit`
// has passed; returns what came.
std::string read_for(int fd, std::size_t wanted, std::chrono::milliseconds limit);

// Writes all of `bytes` to `fd`; false when that fails.
bool write_all_to(int fd, std::string_view bytes);

} // namespace todo::test
