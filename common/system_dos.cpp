#include "common/system.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "dos/dos_calls.hpp"
#include "dos/names.hpp"
#include "dos/start.hpp"

namespace todo::sys {
namespace {

using dos::call_dos;
using dos::offset_of;
using dos::registers;

// DOS error codes.
constexpr std::uint16_t file_not_found = 2;
constexpr std::uint16_t path_not_found = 3;
constexpr std::uint16_t access_denied = 5;
constexpr std::uint16_t invalid_handle = 6;

// The device information of IOCTL function 0.
constexpr std::uint16_t is_device = 0x80;
constexpr std::uint16_t is_raw = 0x20;
constexpr std::uint16_t console_input = 0x01;
constexpr std::uint16_t console_output = 0x02;
constexpr std::uint16_t drive_bits = 0x3f;
constexpr std::uint16_t directory_attribute = 0x10;

// DOS counts a transfer in 16 bits.
constexpr std::size_t largest_transfer = 0xfe00;

std::uint16_t last_failure = 0;

// What a file opened here is, by its handle: DOS cannot say which file a
// handle is open on, so the keys of its true name and of the drive there
// are kept from the open.
// A handle not opened here, or opened on a name whose true name DOS could
// not give, has none.
//
// A file opened for reading is read only as far as it reached when it was
// opened.  Nothing else runs on DOS to make it grow, but a tool's own
// output may go to it through a handle it did not open, which DOS cannot
// tell of (csvlist X.CSV >> X.CSV): read to its end as it grows, the run
// would never end, and would fill the disk.
//
// DOS starts every program with a table of 20 handles, which only
// function 67h, never called here, makes larger.
constexpr int known_handles = 20;
struct handle_file {
    std::uint64_t key = 0;
    std::uint64_t drive = 0;
    bool known = false;
    bool sized = false;
    std::uint32_t size = 0;
    std::uint32_t at = 0;
};
handle_file opened[known_handles];

// The standard handles that were closed at the start and are now on NUL.
// DOS lets a device opened for reading be written, so their writes are
// failed here, as on systems that open the null device read-only: output
// into a handle that its parent closed is lost, and so must be told.
bool closed_at_start[3] = {};

bool failed(registers& r)
{
    if (call_dos(r))
        return false;
    last_failure = r.ax;
    return true;
}

std::optional<std::uint16_t> device_information(int fd)
{
    registers r;
    r.ax = 0x4400;
    r.bx = static_cast<std::uint16_t>(fd);
    if (failed(r))
        return std::nullopt;
    return r.dx;
}

// A device writes its bytes as they are only in raw mode; in cooked mode
// DOS would stop at a 0x1A and look at each byte for Ctrl-C.
void make_raw(int fd)
{
    const auto information = device_information(fd);
    if (!information || (*information & is_device) == 0 || (*information & is_raw) != 0)
        return;
    registers r;
    r.ax = 0x4401;
    r.bx = static_cast<std::uint16_t>(fd);
    r.dx = static_cast<std::uint16_t>((*information & 0xff) | is_raw);
    call_dos(r);
}

// DOS gives a true name of at most 128 bytes, its end included.
using true_name = char[129];

bool get_true_name(const char* name, true_name& full)
{
    registers r;
    r.ax = 0x6000;
    r.si = offset_of(name);
    r.di = offset_of(full);
    full[128] = '\0';
    return !failed(r);
}

// What `name` names, from its true name: the drive a drive letter stands
// for as DOS resolves it (through SUBST and JOIN), and the file.
struct name_keys {
    std::uint64_t file = 0;
    std::uint64_t drive = 0;
};

std::optional<name_keys> keys_of(const char* name)
{
    true_name full;
    if (!get_true_name(name, full))
        return std::nullopt;
    return name_keys{dos::file_key(full), dos::drive_key(full)};
}

bool delete_file(const char* name)
{
    registers r;
    r.ax = 0x4100;
    r.dx = offset_of(name);
    return !failed(r);
}

// Both names on one drive; ES is the data segment, as DS is.
bool rename_file(const char* from, const char* to)
{
    registers r;
    r.ax = 0x5600;
    r.dx = offset_of(from);
    r.di = offset_of(to);
    return !failed(r);
}

// The file that a conversion writes aside (create_output) until it takes
// the place of the file of its name: its handle while it is open, and its
// name as long as it is to be deleted when the run ends before.
struct output_aside {
    int fd = -1;
    bool unfinished = false;
    // Whole, with the file of its place deleted: what is left is to give
    // it that name.
    bool placing = false;
    const char* place = nullptr;
    // The true name of the folder, and the 13 bytes that function 5Ah
    // writes the file's name into.
    char name[sizeof(true_name) + 13] = {};
};
output_aside aside;

// Moves the place of `fd` by `offset` from `whence` (0 the start, 2 the
// end); the place it moved to.
std::optional<std::uint32_t> seek(int fd, std::uint8_t whence, std::uint32_t offset)
{
    registers r;
    r.ax = static_cast<std::uint16_t>(0x4200 | whence);
    r.bx = static_cast<std::uint16_t>(fd);
    r.cx = static_cast<std::uint16_t>(offset >> 16);
    r.dx = static_cast<std::uint16_t>(offset);
    if (failed(r))
        return std::nullopt;
    return std::uint32_t{r.dx} << 16 | r.ax;
}

// Keeps the size of the file that `fd` was just opened on, to read no
// further; false when DOS cannot tell it.
bool keep_size(int fd)
{
    const auto size = seek(fd, 2, 0);
    if (!size || seek(fd, 0, 0) != 0u)
        return false;
    if (fd >= 0 && fd < known_handles) {
        opened[fd].sized = true;
        opened[fd].size = *size;
        opened[fd].at = 0;
    }
    return true;
}

bool is_folder(const char* name)
{
    registers r;
    r.ax = 0x4300;
    r.dx = offset_of(name);
    return !failed(r) && (r.cx & directory_attribute) != 0;
}

void forget(int fd)
{
    if (fd >= 0 && fd < known_handles)
        opened[fd] = {};
    if (fd >= standard_input && fd <= standard_error)
        closed_at_start[fd] = false;
}

// Keeps what the file that `fd` was opened on is.
int remember(int fd, const char* name)
{
    if (fd < 0 || fd >= known_handles)
        return fd;
    const auto information = device_information(fd);
    if (information && (*information & is_device) != 0)
        return fd;
    const auto keys = keys_of(name);
    opened[fd] = {};
    if (keys)
        opened[fd] = {keys->file, keys->drive, true};
    return fd;
}

// DOS takes no wildcard in the name of a file to open or create, though
// DOSBox makes a file of that name.
bool has_wildcard(const char* name)
{
    for (; *name != '\0'; ++name)
        if (*name == '*' || *name == '?')
            return true;
    return false;
}

int open_file(const char* name, std::uint16_t function)
{
    if (has_wildcard(name)) {
        last_failure = path_not_found;
        return -1;
    }
    registers r;
    r.ax = function;
    r.cx = 0;
    r.dx = offset_of(name);
    if (failed(r))
        return -1;
    return r.ax;
}

// Creates a file of a unique name in the folder of the existing file
// `name`, to take its place.  A file that cannot be written (read-only)
// fails here, as its creation would, before the run.
int create_aside(const char* name)
{
    const int probe = open_file(name, 0x3d01);
    if (probe < 0 || !close(probe))
        return -1;
    true_name full;
    if (!get_true_name(name, full))
        return -1;
    std::size_t folder_end = 0;
    for (std::size_t i = 0; full[i] != '\0'; ++i)
        if (full[i] == '\\' || full[i] == '/')
            folder_end = i + 1;
    std::copy(full, full + folder_end, aside.name);
    aside.name[folder_end] = '\0';
    registers r;
    r.ax = 0x5a00;
    r.cx = 0;
    r.dx = offset_of(aside.name);
    if (failed(r))
        return -1;
    aside.fd = r.ax;
    aside.place = name;
    aside.unfinished = true;
    return aside.fd;
}

} // namespace

standard_streams prepare_process()
{
    standard_streams streams;
    for (int fd = standard_input; fd <= standard_error; ++fd) {
        if (device_information(fd) || last_failure != invalid_handle)
            continue;
        // The open takes the lowest handle free: above `fd` where `fd` was
        // open after all, below it where a lower one was left closed, and
        // then it is moved onto `fd`, which DOS said is not open.
        int opened_fd = open_file("NUL", 0x3d00);
        if (opened_fd >= 0 && opened_fd < fd) {
            registers r;
            r.ax = 0x4600;
            r.bx = static_cast<std::uint16_t>(opened_fd);
            r.cx = static_cast<std::uint16_t>(fd);
            const int lower = opened_fd;
            opened_fd = failed(r) ? -1 : fd;
            close(lower);
        }
        if (opened_fd >= 0 && opened_fd != fd)
            close(opened_fd);
        closed_at_start[fd] = opened_fd == fd;
        if (opened_fd >= fd)
            continue;
        if (fd == standard_error)
            std::exit(EXIT_FAILURE);
        if (fd == standard_output)
            streams.has_output = false;
    }
    make_raw(standard_output);
    make_raw(standard_error);
    return streams;
}

int open_for_reading(const char* name)
{
    const int fd = open_file(name, 0x3d00);
    if (fd < 0)
        return fd;
    const auto information = device_information(fd);
    const bool device = information && (*information & is_device) != 0;
    if (!information || (!device && is_folder(name))) {
        close(fd);
        last_failure = access_denied;
        return -1;
    }
    remember(fd, name);
    if (!device && !keep_size(fd)) {
        const std::uint16_t failure = last_failure;
        close(fd);
        last_failure = failure;
        return -1;
    }
    return fd;
}

int open_for_reading_at_once(const char* name)
{
    return open_for_reading(name);
}

int create_for_writing(const char* name)
{
    const int fd = open_file(name, 0x3c00);
    if (fd >= 0)
        make_raw(fd);
    return remember(fd, name);
}

// Two names on one drive are told apart by their keys; on two drives that
// may be one folder (DOSBox mounting it twice, a network folder mapped
// twice) the output may be the input, which its creation would empty.
output_place place_of_output(const file_identity& input, const file_identity& output)
{
    const bool files = input.kind == file_kind::regular && output.kind == file_kind::regular;
    return files && input.device != output.device ? output_place::aside : output_place::in_place;
}

int create_output(const char* name, output_place place)
{
    return place == output_place::aside ? create_aside(name) : create_for_writing(name);
}

bool finish_output(int fd, bool whole)
{
    if (fd < 0 || fd != aside.fd)
        return close(fd);
    const bool closed = close(fd);
    aside.fd = -1;
    if (closed && whole && delete_file(aside.place)) {
        // The file aside may now hold all that is left of the old file,
        // under its own name: it is kept whatever comes.
        aside.unfinished = false;
        aside.placing = true;
        const bool placed = rename_file(aside.name, aside.place);
        aside.placing = false;
        return placed;
    }
    dos::discard_unfinished_output();
    return closed && !whole;
}

std::ptrdiff_t read_some(int fd, char* data, std::size_t size)
{
    handle_file* const file = fd >= 0 && fd < known_handles && opened[fd].sized ? &opened[fd] : nullptr;
    if (file != nullptr)
        size = std::min<std::size_t>(size, file->at < file->size ? file->size - file->at : 0);
    if (size == 0)
        return 0;
    registers r;
    r.ax = 0x3f00;
    r.bx = static_cast<std::uint16_t>(fd);
    r.cx = static_cast<std::uint16_t>(std::min(size, largest_transfer));
    r.dx = offset_of(data);
    if (failed(r))
        return -1;
    if (file != nullptr)
        file->at += r.ax;
    return r.ax;
}

// DOS reports a full disk as a short count.
bool write_all(int fd, const char* data, std::size_t size)
{
    if (fd >= standard_input && fd <= standard_error && closed_at_start[fd] && size > 0) {
        last_failure = access_denied;
        return false;
    }
    while (size > 0) {
        registers r;
        r.ax = 0x4000;
        r.bx = static_cast<std::uint16_t>(fd);
        r.cx = static_cast<std::uint16_t>(std::min(size, largest_transfer));
        r.dx = offset_of(data);
        if (failed(r) || r.ax == 0)
            return false;
        data += r.ax;
        size -= r.ax;
    }
    return true;
}

bool close(int fd)
{
    registers r;
    r.ax = 0x3e00;
    r.bx = static_cast<std::uint16_t>(fd);
    if (failed(r))
        return false;
    forget(fd);
    return true;
}

bool failed_as_not_open()
{
    return last_failure == invalid_handle;
}

bool failed_as_absent()
{
    return last_failure == file_not_found || last_failure == path_not_found;
}

// A device has no place to seek to: a read would wait for it instead.
bool seek_to(int fd, std::uint64_t offset)
{
    const auto information = device_information(fd);
    if (!information || (*information & is_device) != 0 || offset > 0xffffffffu)
        return false;
    const auto at = seek(fd, 0, static_cast<std::uint32_t>(offset));
    if (!at || *at != offset)
        return false;
    if (fd >= 0 && fd < known_handles)
        opened[fd].at = *at;
    return true;
}

// Files whose name DOS could not tell are keyed by their handle, which no
// key from a name has: they are never taken for another file.
std::optional<file_identity> identity_of(int fd)
{
    const auto information = device_information(fd);
    if (!information)
        return std::nullopt;
    if ((*information & is_device) != 0)
        return file_identity{file_kind::character_device};
    if (fd >= 0 && fd < known_handles && opened[fd].known)
        return file_identity{file_kind::regular, opened[fd].drive, opened[fd].key};
    const std::uint64_t drive = *information & drive_bits;
    return file_identity{file_kind::regular, drive, (std::uint64_t{1} << 63) | static_cast<std::uint64_t>(fd)};
}

std::optional<file_identity> identity_of(const char* name)
{
    const int fd = open_file(name, 0x3d00);
    if (fd < 0)
        return std::nullopt;
    const auto information = device_information(fd);
    const auto keys = keys_of(name);
    const bool folder = information && (*information & is_device) == 0 && is_folder(name);
    close(fd);
    // The name opened, so something has it: a failure to tell what must
    // not read as no file at all, which would let it be written over.
    if (!information || (!keys && (*information & is_device) == 0 && !folder)) {
        last_failure = access_denied;
        return std::nullopt;
    }
    if ((*information & is_device) != 0)
        return file_identity{file_kind::character_device};
    if (folder)
        return file_identity{file_kind::directory};
    return file_identity{file_kind::regular, keys->drive, keys->file};
}

bool is_terminal(int fd)
{
    const auto information = device_information(fd);
    return information && (*information & is_device) != 0 &&
           (*information & (console_input | console_output)) != 0;
}

} // namespace todo::sys

namespace todo::dos {

// A second call, from a break in the middle of this one, does again what
// is not yet done, and nothing more.
void discard_unfinished_output()
{
    auto& aside = sys::aside;
    // A break at the rename: the conversion is whole, and the new file
    // already deleted, so the rename is done rather than undone.
    if (aside.placing) {
        aside.placing = false;
        sys::rename_file(aside.name, aside.place);
        return;
    }
    if (!aside.unfinished)
        return;
    if (aside.fd >= 0)
        sys::close(aside.fd);
    aside.fd = -1;
    sys::delete_file(aside.name);
    aside.unfinished = false;
}

} // namespace todo::dos
