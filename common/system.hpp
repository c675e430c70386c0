#pragma once
// The few services of the operating system that the tools use: files by
// descriptor, with binary reads and writes; what a file is and whether two
// names are the same storage; and the standard descriptors.  Each system
// has its own implementation file; nothing else in the tools depends on it.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace todo::sys {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

// Opens any of the descriptors 0 to 2 that is closed on the null device,
// read-only, so that no data file is given a standard descriptor and a
// write to a closed standard output still fails.  Standard output and
// standard error are switched to binary, where the system translates.
void prepare_standard_streams();

// Open a file in binary form; -1 when it cannot be opened.
int open_for_reading(const char* name);
// Opens for reading without waiting for a writer to come to a FIFO; the
// descriptor then waits for data as usual.
int open_for_reading_at_once(const char* name);
// Creates the file, or empties it when it exists.
int create_for_writing(const char* name);

// Reads what one call of the system gives, at most `size` bytes, after any
// interruption: the count, 0 at the end of the data, -1 on an error.
std::ptrdiff_t read_some(int fd, char* data, std::size_t size);
// Writes all `size` bytes, through short writes and interruptions.
bool write_all(int fd, const char* data, std::size_t size);
// Closes once; a close is never retried, since a descriptor whose close
// was interrupted is already closed.
bool close(int fd);
// True when the last call that failed failed because `fd` was not open.
bool failed_as_not_open();

// Moves the read position to `offset` from the start; false where the file
// cannot seek (a pipe) or the call fails.
bool seek_to(int fd, std::uint64_t offset);

enum class file_kind { regular, directory, block_device, character_device, stream, other };

// What a file is and where it is stored.  `device` and `node` name the
// storage; `raw_device` is the device a device node stands for.
struct file_identity {
    file_kind kind = file_kind::other;
    std::uint64_t device = 0;
    std::uint64_t node = 0;
    std::uint64_t raw_device = 0;
};

std::optional<file_identity> identity_of(int fd);
std::optional<file_identity> identity_of(const char* name);

// True when writing one would change what is read from the other: the same
// file, or two nodes of the same block device.  Character devices, pipes
// and FIFOs are streams, never the same storage.
inline bool same_storage(const file_identity& a, const file_identity& b)
{
    if (a.kind == file_kind::block_device && b.kind == file_kind::block_device)
        return a.raw_device == b.raw_device;
    if (a.kind == file_kind::character_device || a.kind == file_kind::stream)
        return false;
    return a.kind == b.kind && a.device == b.device && a.node == b.node;
}

bool is_terminal(int fd);

} // namespace todo::sys
