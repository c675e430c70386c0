// What the Windows programs make of pipes, which Windows gives no node to
// tell them by, and of standard handles that they were started without.
// Each program is started here with CreateProcess, with the handles of its
// case: anonymous pipes, a named pipe served by the test, or none.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "models.hpp"
#include "test_support.hpp"

namespace todo {
namespace {

using test::same_bytes;

constexpr DWORD time_limit_ms = 20000;

class owned_handle {
public:
    owned_handle() = default;
    explicit owned_handle(HANDLE handle) : handle_(handle) {}
    ~owned_handle() { reset(); }
    owned_handle(owned_handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    owned_handle& operator=(owned_handle&& other) noexcept
    {
        reset();
        handle_ = std::exchange(other.handle_, nullptr);
        return *this;
    }

    HANDLE get() const { return handle_; }
    void reset()
    {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

std::wstring wide(const std::string& text)
{
    std::wstring converted(text.size(), L'\0');
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(),
                                           static_cast<int>(converted.size()));
    converted.resize(static_cast<std::size_t>(std::max(size, 0)));
    return converted;
}

// The program's path as Windows takes it: under Wine, a Linux path is on
// drive Z:.
std::wstring windows_path(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return wide(path.front() == '\\' ? "Z:" + path : path);
}

// An anonymous pipe whose one end a child inherits.
struct child_pipe {
    owned_handle ours;
    owned_handle childs;
};

child_pipe make_pipe(bool child_reads)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    if (!::CreatePipe(&reading, &writing, &inherited, 0))
        throw std::runtime_error("cannot make a pipe");
    child_pipe pipe{owned_handle(child_reads ? writing : reading), owned_handle(child_reads ? reading : writing)};
    ::SetHandleInformation(pipe.ours.get(), HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

std::string read_all(HANDLE from)
{
    std::string data;
    std::array<char, 4096> block{};
    DWORD got = 0;
    while (::ReadFile(from, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got > 0)
        data.append(block.data(), got);
    return data;
}

bool write_all(HANDLE to, const std::string& data)
{
    DWORD written = 0;
    return data.empty() || (::WriteFile(to, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
                            written == data.size());
}

enum class stream { pipe, none };

struct handles {
    stream input = stream::pipe;
    stream output = stream::pipe;
    stream error = stream::pipe;
};

struct run_result {
    std::optional<DWORD> status; // nothing when the program did not end in time
    std::string out;
    std::string err;
};

// Runs the program with `args` and the standard handles of `streams`, a
// pipe that is written `input` or read to its end, or none at all; while it
// runs, `serve` is called, as for a named pipe that it opens.
template <typename Serve>
run_result run(const std::string& program, const std::vector<std::string>& args, const handles& streams,
               const std::string& input, Serve serve)
{
    std::wstring command = L"\"" + windows_path(program) + L"\"";
    for (const auto& arg : args)
        command += L" \"" + wide(arg) + L"\"";
    child_pipe in = make_pipe(true);
    child_pipe out = make_pipe(false);
    child_pipe err = make_pipe(false);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = streams.input == stream::pipe ? in.childs.get() : INVALID_HANDLE_VALUE;
    start.hStdOutput = streams.output == stream::pipe ? out.childs.get() : INVALID_HANDLE_VALUE;
    start.hStdError = streams.error == stream::pipe ? err.childs.get() : INVALID_HANDLE_VALUE;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &start,
                          &started))
        throw std::runtime_error("cannot start " + program);
    const owned_handle process(started.hProcess);
    const owned_handle thread(started.hThread);
    in.childs.reset();
    out.childs.reset();
    err.childs.reset();

    run_result result;
    std::thread output([&] { result.out = read_all(out.ours.get()); });
    std::thread error([&] { result.err = read_all(err.ours.get()); });
    write_all(in.ours.get(), input);
    in.ours.reset();
    serve();
    if (::WaitForSingleObject(process.get(), time_limit_ms) == WAIT_OBJECT_0) {
        DWORD status = 0;
        ::GetExitCodeProcess(process.get(), &status);
        result.status = status;
    } else {
        ::TerminateProcess(process.get(), 255);
        ::WaitForSingleObject(process.get(), INFINITE);
    }
    output.join();
    error.join();
    return result;
}

run_result run(const std::string& program, const std::vector<std::string>& args, const handles& streams,
               const std::string& input = {})
{
    return run(program, args, streams, input, [] {});
}

// A named pipe of the test's that hands `data` to the one client that
// opens it, then ends.  It waits for the client only as long as a run may
// take, so that a program that never opens it fails its test.
class served_pipe {
public:
    explicit served_pipe(const std::string& data)
        : name_("\\\\.\\pipe\\todo-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++made_)),
          data_(data),
          server_(::CreateNamedPipeW(wide(name_).c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                                     PIPE_TYPE_BYTE | PIPE_WAIT, 1, static_cast<DWORD>(data.size()), 0, 0, nullptr)),
          done_(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        if (server_.get() == INVALID_HANDLE_VALUE || done_.get() == nullptr)
            throw std::runtime_error("cannot make the pipe " + name_);
    }

    const std::string& name() const { return name_; }

    // Waits for the client, writes the data and closes the pipe.
    void serve()
    {
        OVERLAPPED connect{};
        connect.hEvent = done_.get();
        const BOOL connecting = ::ConnectNamedPipe(server_.get(), &connect);
        const bool already = !connecting && ::GetLastError() == ERROR_PIPE_CONNECTED;
        if (already || finished(connecting, connect)) {
            OVERLAPPED write{};
            write.hEvent = done_.get();
            ::ResetEvent(done_.get());
            finished(::WriteFile(server_.get(), data_.data(), static_cast<DWORD>(data_.size()), nullptr, &write), write);
        }
        server_.reset();
    }

private:
    // Whether a call on the pipe that may still be under way has ended well
    // within the time limit; a call that has not is cancelled.
    bool finished(BOOL done, OVERLAPPED& call)
    {
        if (done)
            return true;
        if (::GetLastError() != ERROR_IO_PENDING)
            return false;
        DWORD size = 0;
        if (::WaitForSingleObject(done_.get(), time_limit_ms) == WAIT_OBJECT_0)
            return ::GetOverlappedResult(server_.get(), &call, &size, FALSE) != 0;
        ::CancelIo(server_.get());
        ::GetOverlappedResult(server_.get(), &call, &size, TRUE);
        return false;
    }

    static inline int made_ = 0;
    std::string name_;
    std::string data_;
    owned_handle server_;
    owned_handle done_;
};

const std::string csvlist = CSVLIST_EXE;
const std::string lbllist = LBLLIST_EXE;


std::string item_file()
{
    std::string csv;
    for (const char letter : std::string("abcdefghij"))
        csv += std::string(1, letter) + ":Category\r\n";
    return csv + "\r\nd,2,0,milk,bread,eggs,7,1,0,buy milk\t~\t\r\nb,1,1,report,Q4,draft,2,2,0,\r\n";
}

// A pipe has no node, so every pipe looks the same but for its handle:
// taken for the same storage, a pipe given as the file to list would be
// refused as the pipe that standard output is.
TEST(WindowsPipes, AreNeverTheSameStorageAsAnotherPipe)
{
    const std::string csv = item_file();
    served_pipe file(csv);
    const auto listed = run(csvlist, {file.name()}, {}, "", [&] { file.serve(); });
    EXPECT_EQ(listed.status, std::optional<DWORD>(0));
    EXPECT_TRUE(same_bytes("", listed.err));
    EXPECT_TRUE(same_bytes(model::listing(csv), listed.out));
}

// A pipe cannot seek: lbllist reads its way to the label through it.
TEST(WindowsPipes, AreReadThroughByLbllistToTheLabel)
{
    served_pipe file(std::string(120, 'h') + "PIPE LABEL" + std::string(1, '\0') + "after");
    const auto listed = run(lbllist, {file.name()}, {}, "", [&] { file.serve(); });
    EXPECT_EQ(listed.status, std::optional<DWORD>(0));
    EXPECT_TRUE(same_bytes("", listed.err));
    EXPECT_TRUE(same_bytes(file.name() + "\tPIPE LABEL\r\n", listed.out));
}

// Started without one of its standard handles, a program finds the null
// device open there, read-only, as on other systems: no file that it
// opens is given the descriptor, and a write there fails.
TEST(WindowsStandardHandles, LeftOutAreOpenOnTheNullDevice)
{
    const test::scratch_dir dir;
    const auto report = dir.path("report").string();
    struct handle_case {
        const char* name;
        handles streams;
        std::string report;
    };
    const std::vector<handle_case> cases = {
        {"no standard input", {stream::none, stream::pipe, stream::pipe},
         "0: character device\n1: stream\n2: stream\nreport: 3\n"},
        {"no standard output", {stream::pipe, stream::none, stream::pipe},
         "0: stream\n1: character device\n2: stream\nreport: 3\n"},
        {"no standard error", {stream::pipe, stream::pipe, stream::none},
         "0: stream\n1: stream\n2: character device\nreport: 3\n"},
        {"none of the three", {stream::none, stream::none, stream::none},
         "0: character device\n1: character device\n2: character device\nreport: 3\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto probed = run(PROBE_EXE, {report}, row.streams);
        EXPECT_EQ(probed.status, std::optional<DWORD>(0));
        EXPECT_TRUE(same_bytes(row.report, test::read_file(report)));
    }
}

TEST(WindowsStandardHandles, LeftOutLoseWhatIsWrittenThereAndFailAWriteOfTheListing)
{
    const std::string name = "missing.lbl";
    const std::string listing = name + "\t\r\n";
    const std::string cannot_write = "cannot write standard output\r\n";
    struct handle_case {
        const char* name;
        handles streams;
        DWORD status;
        std::string out;
        std::string err;
    };
    const std::vector<handle_case> cases = {
        {"no standard input", {stream::none, stream::pipe, stream::pipe}, 0, listing, ""},
        {"no standard output", {stream::pipe, stream::none, stream::pipe}, 1, "", cannot_write},
        {"no standard error", {stream::pipe, stream::pipe, stream::none}, 0, listing, ""},
        {"none of the three", {stream::none, stream::none, stream::none}, 1, "", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto listed = run(lbllist, {name}, row.streams);
        EXPECT_EQ(listed.status, std::optional<DWORD>(row.status));
        EXPECT_TRUE(same_bytes(row.err, listed.err));
        EXPECT_TRUE(same_bytes(row.out, listed.out));
    }
}

} // namespace
} // namespace todo
