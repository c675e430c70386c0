#pragma once
// Open files as descriptors that close themselves, and the checked close
// of an output.

#include <utility>

#include "common/system.hpp"

namespace todo {

// An open file, closed when it goes out of scope.  Outputs are closed with
// close_output instead, which reports a failed close.
class descriptor {
public:
    descriptor() = default;
    explicit descriptor(int fd) : fd_(fd) {}
    descriptor(descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    descriptor& operator=(descriptor&& other) noexcept
    {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~descriptor() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            sys::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Closes an output; false when the close failed.
bool close_output(descriptor& file);
// Closes an output of sys::create_output, written whole or not, by
// sys::finish_output.
bool close_output(descriptor& file, bool whole);

// Closes standard output at the end of a run.  A failed close is an error,
// but for a standard output that was never open, when nothing was written.
bool close_standard_output(bool anything_written);

} // namespace todo
