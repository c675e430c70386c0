#include "common/system.hpp"
#include "common/system_windows.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
// Windows 10, which the programs' UTF-8 code page needs anyway.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>

namespace todo::sys {
namespace {

int last_failure = 0;

// The C runtime's calls take and return int counts.
constexpr std::size_t largest_transfer = INT_MAX / 2 + 1;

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

// The runtime's default ends the program on a descriptor that is not open;
// the tools want the failed call, as on other systems.
void ignore_invalid_parameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, std::uintptr_t) {}

HANDLE handle_of(int fd)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// A descriptor of the standard streams can be marked open by the runtime
// while the process was started without a handle for it.
bool has_handle(int fd)
{
    const HANDLE handle = handle_of(fd);
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && handle != reinterpret_cast<HANDLE>(-2);
}

class owned_handle {
public:
    explicit owned_handle(HANDLE handle) : handle_(handle) {}
    ~owned_handle()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    owned_handle(const owned_handle&) = delete;
    owned_handle& operator=(const owned_handle&) = delete;

    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

std::optional<file_identity> identity_of_handle(HANDLE handle)
{
    const DWORD type = ::GetFileType(handle);
    if (type == FILE_TYPE_CHAR)
        return file_identity{file_kind::character_device};
    if (type == FILE_TYPE_PIPE)
        return file_identity{file_kind::stream};
    if (type == FILE_TYPE_DISK) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (::GetFileInformationByHandle(handle, &info)) {
            const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            file_identity identity{folder ? file_kind::directory : file_kind::regular, info.dwVolumeSerialNumber,
                                   (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
            identity.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
            identity.write_time =
                (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
            // Wine gives the serial 0 for a file on a Linux file system it
            // has no volume for, one and the same for every such file
            // system, and then fails the volume's own query; a volume whose
            // serial truly is 0 answers it.
            DWORD serial = 0;
            identity.device_known = info.dwVolumeSerialNumber != 0 ||
                                    ::GetVolumeInformationByHandleW(handle, nullptr, 0, &serial, nullptr, nullptr,
                                                                    nullptr, 0) != 0;
            return identity;
        }
        // A standard handle that Wine makes of a Linux descriptor answers
        // only some queries; the file ID is one of them, but the volume it
        // gives with it is 0, not the serial that the same file opened by
        // name reports, and no query tells the volume.
        FILE_ID_INFO id{};
        FILE_STANDARD_INFO standard{};
        FILE_BASIC_INFO basic{};
        if (!::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) ||
            !::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) ||
            !::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
            return std::nullopt;
        file_identity identity{standard.Directory ? file_kind::directory : file_kind::regular};
        std::memcpy(&identity.node, id.FileId.Identifier, sizeof identity.node);
        identity.device_known = false;
        identity.size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
        identity.write_time = static_cast<std::uint64_t>(basic.LastWriteTime.QuadPart);
        return identity;
    }
    if (::GetLastError() != NO_ERROR)
        return std::nullopt;
    return file_identity{};
}

bool starts_with(const wchar_t* text, std::wstring_view head)
{
    return std::wstring_view(text).substr(0, head.size()) == head;
}

} // namespace

const wchar_t* long_form(const char* name, path_buffer& wide, path_buffer& full)
{
    if (::MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), static_cast<int>(longest_path)) == 0)
        return nullptr;
    constexpr std::wstring_view long_head = L"\\\\?\\";
    constexpr std::wstring_view share_head = L"\\\\?\\UNC";
    wchar_t* const path = full.data() + share_head.size();
    const auto room = static_cast<DWORD>(longest_path - share_head.size());
    const DWORD length = ::GetFullPathNameW(wide.data(), room, path, nullptr);
    if (length == 0 || length >= room)
        return nullptr;
    // A device (\\.\NUL) and a path already in the long form stand as they are.
    if (starts_with(path, long_head) || starts_with(path, L"\\\\.\\"))
        return path;
    // \\server\share becomes \\?\UNC\server\share.
    const bool share = starts_with(path, L"\\\\");
    const auto head = share ? share_head : long_head;
    wchar_t* const start = (share ? path + 1 : path) - head.size();
    std::wmemcpy(start, head.data(), head.size());
    return start;
}

namespace {

// Windows ends a console program on Ctrl-C or Ctrl-Break with the status
// 0xC000013A, which a batch file's IF ERRORLEVEL 1 reads as less than 1
// (as a signed number): a run broken off must fail, and write nothing
// more, so the process ends at once, from the handler's own thread.
BOOL WINAPI end_on_break(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    ::TerminateProcess(::GetCurrentProcess(), 1);
    return TRUE;
}

} // namespace

standard_streams prepare_process()
{
    ::_set_invalid_parameter_handler(ignore_invalid_parameter);
    ::SetConsoleCtrlHandler(end_on_break, TRUE);
    standard_streams streams;
    for (int fd = standard_input; fd <= standard_error; ++fd) {
        if (!has_handle(fd)) {
            const int opened = ::_open("NUL", _O_RDONLY | _O_BINARY);
            const bool had = opened == fd || (opened >= 0 && ::_dup2(opened, fd) == 0);
            if (opened >= 0 && opened != fd)
                ::_close(opened);
            if (!had && fd == standard_error)
                std::exit(EXIT_FAILURE);
            if (!had && fd == standard_output)
                streams.has_output = false;
        }
        // Text mode would turn each CR LF that the tools write into CR CR LF.
        ::_setmode(fd, _O_BINARY);
    }
    return streams;
}

int open_for_reading(const char* name)
{
    return after_interruptions([&] { return ::_open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT); });
}

// Windows has no FIFO whose open waits for a writer.
int open_for_reading_at_once(const char* name)
{
    return open_for_reading(name);
}

int create_for_writing(const char* name)
{
    return after_interruptions([&] {
        return ::_open(name, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    });
}

std::ptrdiff_t read_some(int fd, char* data, std::size_t size)
{
    const auto count = static_cast<unsigned>(std::min(size, largest_transfer));
    return after_interruptions([&] { return ::_read(fd, data, count); });
}

bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const auto count = static_cast<unsigned>(std::min(size, largest_transfer));
        const auto written = after_interruptions([&] { return ::_write(fd, data, count); });
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool close(int fd)
{
    if (::_close(fd) == 0)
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
    const auto to = static_cast<__int64>(offset);
    if (::_lseeki64(fd, to, SEEK_SET) == to)
        return true;
    last_failure = errno;
    return false;
}

std::optional<file_identity> identity_of(int fd)
{
    if (!has_handle(fd))
        return std::nullopt;
    return identity_of_handle(handle_of(fd));
}

std::optional<file_identity> identity_of(const char* name)
{
    // Each 64 KiB, too much for the stack of a small program.
    static path_buffer wide_name;
    static path_buffer full_name;
    const wchar_t* const path = long_form(name, wide_name, full_name);
    if (path == nullptr) {
        last_failure = EIO;
        return std::nullopt;
    }
    // No access is asked for, and backup semantics let a folder be opened.
    const owned_handle file(::CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        last_failure = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : EIO;
        return std::nullopt;
    }
    return identity_of_handle(file.get());
}

// The runtime's _isatty is true for every character device, NUL as well.
bool is_terminal(int fd)
{
    DWORD mode = 0;
    return has_handle(fd) && ::GetConsoleMode(handle_of(fd), &mode) != 0;
}

} // namespace todo::sys
