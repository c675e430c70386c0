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

// The size that the tools' memory follows from on this system: a read
// brings in at most block_size bytes (the reader's block, with its masks
// of a bit a byte), and the writer hands its output on in blocks of that
// size.  Linux and Windows take 128 KiB, about the size of the L2 cache;
// larger blocks measured slower.  A system with little memory sets its own
// in its toolchain file, as in
//     string(APPEND CMAKE_CXX_FLAGS_INIT " -DTODO_BLOCK_SIZE=2048")
// (the DOS programs, whose data, heap and stack share one 64 KiB
// segment, take a few KiB).  The engine works at any size from one byte;
// the room it claims in the writer is a block and a constant of each
// tool, never more for a larger input.
#if !defined(TODO_BLOCK_SIZE)
#define TODO_BLOCK_SIZE (128 * 1024)
#endif
inline constexpr std::size_t block_size = TODO_BLOCK_SIZE;
static_assert(block_size > 0, "blocks of at least one byte");

// What prepare_process() could give the tools of their standard streams.
struct standard_streams {
    // False where standard output was closed and could not be opened on
    // the null device: it stays closed, so the next file opened would take
    // its number, and a tool that writes it must end before it opens one.
    bool has_output = true;
};

// Readies the process for the tools.  Opens any of the descriptors 0 to 2
// that is closed on the null device, read-only, so that no data file is
// given a standard descriptor and a write to a closed standard output
// still fails.  Where that cannot be done, standard input stays closed
// (no tool reads it but by a name, which then cannot be opened), standard
// output is told as missing, and a missing standard error, which every
// message would miss, ends the program with status 1.  Switches standard
// output and standard error to binary, where the system translates.
// Makes a write beyond the file-size limit fail as a write, where the
// system would otherwise end the program.  Where standard output is a
// pipe, lets it hold more, if the system allows, so that the tools wait
// for its reader less often.
standard_streams prepare_process();

// Open a file in binary form; -1 when it cannot be opened.  A folder is
// not a file and cannot be opened, as on DOS, and neither can a file that
// the system cannot tell the kind of.
int open_for_reading(const char* name);
// Opens for reading without waiting for a writer to come to a FIFO; the
// descriptor then waits for data as usual.
int open_for_reading_at_once(const char* name);
// Creates the file, or empties it when it exists; a pipe (a FIFO) is let
// hold more, as standard output is by prepare_process().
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
// True when the last call that failed failed because no file has the name.
bool failed_as_absent();

// Moves the read position to `offset` from the start; false where the file
// cannot seek (a pipe) or the call fails.
bool seek_to(int fd, std::uint64_t offset);

// A pipe is a pipe or FIFO whose ends share one node; a stream is a socket,
// or a pipe that has no node to tell it by (Windows).
enum class file_kind { regular, directory, block_device, character_device, pipe, stream, other };

// Pipes and streams cannot seek, and a read may wait for their writer.
inline bool is_stream(file_kind kind)
{
    return kind == file_kind::pipe || kind == file_kind::stream;
}

// What a file is and where it is stored.  `device` and `node` name the
// storage; `raw_device` is the device a device node stands for.  Some
// handles tell their file but not its volume (under Wine, a standard
// handle made from a Linux descriptor, and a file on a Linux file system
// that Wine has no volume for): `device` then means nothing, and the
// file's `size` and `write_time` stand in for it, on which a file agrees
// with itself and two files almost never agree.  Only Windows fills them.
struct file_identity {
    file_kind kind = file_kind::other;
    std::uint64_t device = 0;
    std::uint64_t node = 0;
    std::uint64_t raw_device = 0;
    bool device_known = true;
    std::uint64_t size = 0;
    std::uint64_t write_time = 0;
};

// Nothing when the system cannot tell, or, by name, when no file has the
// name (failed_as_absent() then tells which).
std::optional<file_identity> identity_of(int fd);
std::optional<file_identity> identity_of(const char* name);

// True when writing one would change what is read from the other: the same
// file, two nodes of the same block device, or the ends of one pipe, which
// hand back what is written into them.  A character device (a terminal,
// the null device) is never the same storage, and neither is a stream.
// Where a volume cannot be told, the same node of the same size and last
// write time is taken for the same file, since nothing may be risked (the
// same node number on two volumes is common: each fresh tmpfs gives its
// first file node 2); another node is another file on any volume.
inline bool same_storage(const file_identity& a, const file_identity& b)
{
    if (a.kind == file_kind::block_device && b.kind == file_kind::block_device)
        return a.raw_device == b.raw_device;
    if (a.kind == file_kind::character_device || a.kind == file_kind::stream)
        return false;
    if (a.kind != b.kind || a.node != b.node)
        return false;
    if (a.device_known && b.device_known)
        return a.device == b.device;
    return a.size == b.size && a.write_time == b.write_time;
}

// Where a run writes a file that it makes while it reads another.  In
// place, as create_for_writing does; or aside, in a new file of a unique
// name in the same folder, which takes the place of the file of that name
// only in finish_output, so that nothing the run reads is lost.
enum class output_place { in_place, aside };
// Aside where the input and an existing file to be written, which
// same_storage finds apart, may still be one file under two names that
// the system cannot bring together (DOS: files on two drives, since one
// folder can be reached under two drive letters); in place on Linux and
// Windows, where same_storage decides.
output_place place_of_output(const file_identity& input, const file_identity& output);
// Creates the file in that place; -1 when it cannot be had (aside, also
// when the file of that name cannot be written).
int create_output(const char* name, output_place place);
// Closes a file of create_output, after the input is closed; `whole` is
// false after a run that failed.  A file written in place is only closed.
// A file written aside takes the place of the file of its name when
// `whole`: that file is deleted, and this one given its name.  Else, or
// when that file cannot be deleted, this one is deleted, and that file
// left as it was; a rename that fails after keeps this one under its own
// name, as it may hold all that is left of the input.  False when the
// close or taking the place failed.
bool finish_output(int fd, bool whole);

bool is_terminal(int fd);

} // namespace todo::sys
