// Every system call that a tool makes from main on is made to fail, one
// call per run, in each kind of run that the tools meet: data files, pipes,
// a FIFO, devices, a full device, a missing file, a folder, a file that is
// also the output, and closed standard descriptors.  strace injects the
// errors.  Each run is held against what a user must get for that failure:
// the exit status, the message, and every file of the run's folder as it
// must be afterwards, so that nothing is created or emptied that should
// not be.  The table of each kind of run names every call that the tool
// makes in it and what its failure must give, so that a call added to a
// tool fails here until its failure has been thought through.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "models.hpp"
#include "strace_runs.hpp"
#include "test_support.hpp"

namespace todo {
namespace {

using namespace std::chrono_literals;
using test::child_process;
using test::child_stream;
using test::pipe_ends;
using test::read_file;
using test::same_bytes;
using test::scratch_dir;

const std::string strace = test::find_program("strace");
const std::string setarch = test::find_program("setarch");
const std::string env = test::find_program("env");
constexpr auto time_limit = 20s;

// One call of a run, named by what it acts on.
struct system_call {
    std::string name;   // as strace names it
    std::string kind;   // the name, but fstat and stat for newfstatat on a descriptor and on a name
    std::string target; // stdin, stdout or stderr; else the name a file was opened or looked up by
    long ordinal = 0;   // among the process's calls of `name`, its start's included, from 1, as strace counts
    int nth = 0;        // among the run's calls of `kind` on `target`, from 1
    bool injected = false;
};

std::string describe(const system_call& call)
{
    return call.kind + " " + std::to_string(call.nth) + (call.target.empty() ? "" : " on " + call.target);
}

// The calls of the allocator, the C library's or the sanitizers' own (the
// C library's seeds its heap checks from getrandom at the first
// allocation, which comes after main), and the sanitizers' look at their
// signal stack.  The allocation shim makes memory run short.
bool not_the_tools_own(const std::string& name)
{
    static const std::set<std::string> calls = {"mmap", "munmap", "mremap", "brk", "madvise", "getrandom", "sigaltstack"};
    return calls.count(name) > 0;
}

std::optional<int> descriptor_in(const std::string& argument)
{
    static const std::regex pattern(R"(^(\d+)(<.*>)?$)");
    std::smatch parts;
    if (!std::regex_match(argument, parts, pattern))
        return std::nullopt;
    return std::stoi(parts[1]);
}

std::string first_quoted(const std::string& arguments)
{
    static const std::regex pattern(R"re("([^"]*)")re");
    std::smatch parts;
    return std::regex_search(arguments, parts, pattern) ? parts[1].str() : std::string();
}

std::string standard_name(int fd)
{
    static const std::array<const char*, 3> names = {"stdin", "stdout", "stderr"};
    return names[static_cast<std::size_t>(fd)];
}

// The calls of a trace from main on.  The tools' first act is to check
// standard input, so the calls before it are the loader's and the C
// library's start.
std::vector<system_call> calls_from_main(const std::string& trace)
{
    static const std::regex line_pattern(R"(^\d+ +([a-z0-9_]+)\((.*)\) += (.*)$)");
    static const std::regex opened_pattern(R"(^(\d+)<)");
    std::vector<system_call> calls;
    std::map<std::string, long> ordinals;
    std::map<int, std::string> opened_by;
    std::map<std::string, int> seen;
    bool in_main = false;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch parts;
        if (!std::regex_match(line, parts, line_pattern))
            continue;
        system_call call;
        call.name = parts[1];
        call.ordinal = ++ordinals[call.name];
        const std::string arguments = parts[2];
        const std::string result = parts[3];
        const auto fd = descriptor_in(arguments.substr(0, arguments.find(", ")));
        in_main = in_main || (call.name == "fcntl" && fd == 0 && arguments.find("F_GETFD") != std::string::npos);
        // A program of the coverage build lifts the tests' limits at its
        // end, to write its profile: the calls from there on are that.
        if (in_main && call.name == "prlimit64")
            break;
        if (!in_main || call.name == "exit_group" || not_the_tools_own(call.name))
            continue;
        call.kind = call.name;
        call.injected = result.find("(INJECTED)") != std::string::npos;
        const std::string name = first_quoted(arguments);
        if (call.name == "newfstatat")
            call.kind = name.empty() ? "fstat" : "stat";
        if (call.name == "openat" || call.kind == "stat") {
            call.target = name;
        } else if (fd) {
            const auto opened = opened_by.find(*fd);
            call.target = *fd <= 2 ? standard_name(*fd)
                          : opened != opened_by.end() ? opened->second
                                                      : "descriptor " + std::to_string(*fd);
        }
        std::smatch opened;
        if (call.name == "openat" && std::regex_search(result, opened, opened_pattern))
            opened_by[std::stoi(opened[1])] = call.target;
        call.nth = ++seen[call.kind + " " + call.target];
        calls.push_back(call);
    }
    return calls;
}

// What a run's folder holds: each file's bytes by its name, or what it is.
using folder_contents = std::map<std::string, std::string>;
const std::string fifo_entry = "(a FIFO)";
const std::string folder_entry = "(a folder)";

void make_entries(const scratch_dir& folder, const folder_contents& entries)
{
    for (const auto& [name, bytes] : entries) {
        const auto path = folder.path(name);
        if (bytes == fifo_entry) {
            if (::mkfifo(path.c_str(), 0600) != 0)
                throw std::runtime_error("cannot make the FIFO " + path.string());
        } else if (bytes == folder_entry) {
            std::filesystem::create_directory(path);
        } else {
            test::write_file(path, bytes);
        }
    }
}

folder_contents contents_of(const scratch_dir& folder)
{
    folder_contents entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(""))) {
        const auto name = entry.path().filename().string();
        entries[name] = entry.is_fifo() ? fifo_entry : entry.is_directory() ? folder_entry : read_file(entry.path());
    }
    return entries;
}

// What a user must get from a run.
struct outcome {
    int status = 0;
    std::string err;
    // What each file of the run's folder that the run writes must hold
    // afterwards, "stdout" being what standard output got; every other file
    // must be as it was, and no other be made.
    folder_contents written;
    // The message itself could not be written: what came of it is not
    // held against the run.
    bool message_lost = false;
};

// What a failure of a call must give.  A call's row is the first that
// matches it.
struct fault_row {
    std::string kind; // empty for any
    std::string target;
    int nth = 0; // 0 for any
    outcome failed;
    // False where the call cannot be interrupted, though others of its
    // kind can: the null device does not keep an open waiting.
    bool may_be_interrupted = true;
    // A call made only where standard output is a pipe.
    bool on_piped_output_only = false;
};

bool matches(const fault_row& row, const system_call& call)
{
    return (row.kind.empty() || row.kind == call.kind) && row.target == call.target &&
           (row.nth == 0 || row.nth == call.nth);
}

enum class standard_input { null_device, pipe, closed };
enum class standard_output { file, pipe, full_device, closed, appended_to_file };

// A run of a tool, from the files of its folder, as a shell would start it
// in that folder.
struct tool_run {
    std::string name;
    std::string program;
    std::vector<std::string> args;
    folder_contents folder; // before the run
    standard_input input = standard_input::null_device;
    std::string piped; // what the pipe on standard input holds
    // Written into the folder's "fifo" once the tool opens it, where not
    // empty.
    std::string fifo_data;
    standard_output output = standard_output::file;
    std::string appended_to; // the file of the folder that standard output appends to
    bool stderr_closed = false;
    outcome clean;
    std::vector<fault_row> rows;
};

// The errors a failed call of `kind` is given: ones the system gives
// there, and for fcntl also one it does not, since a tool must take only
// EBADF as a descriptor not open.
std::vector<std::string> failures_of(const std::string& kind)
{
    static const std::map<std::string, std::vector<std::string>> errors = {
        {"openat", {"EACCES"}},  {"stat", {"EACCES"}},         {"fstat", {"EOVERFLOW"}},
        {"fcntl", {"EBADF", "EINVAL"}}, {"lseek", {"ESPIPE"}}, {"rt_sigaction", {"EINVAL"}},
        {"ioctl", {"ENOTTY"}}};
    const auto found = errors.find(kind);
    return found != errors.end() ? found->second : std::vector<std::string>{"EIO"};
}

// The calls that a signal can interrupt.
bool interruptible(const std::string& kind)
{
    return kind == "openat" || kind == "read" || kind == "write" || kind == "close";
}

// A failure that strace makes: the `ordinal`th call of `name` fails with
// `error`.
struct injection {
    std::string name;
    long ordinal = 0;
    std::string error;
};

struct fault_point {
    const tool_run* run = nullptr;
    system_call call;
    std::string error;
    outcome expected;
    // The calls that the clean run made from main on, the only ones traced.
    std::string traced;

    injection failure() const { return {call.name, call.ordinal, error}; }
};

struct run_result {
    std::optional<int> status;
    std::string err;
    folder_contents folder;
    std::vector<system_call> calls;
};

// Writes `data` into the FIFO in one write once a reader has opened it, so
// that the reader's calls are the same in every run; gives up once `stop`
// is set.
void feed_fifo(const std::string& fifo, const std::string& data, const std::atomic<bool>& stop)
{
    for (;;) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            test::write_all_to(fd, data);
            ::close(fd);
            return;
        }
        if (errno != ENXIO || stop)
            return;
        std::this_thread::sleep_for(1ms);
    }
}

// The command that runs the tool under strace in `folder`, tracing the
// calls named in `traced` (all where empty).
std::vector<std::string> traced_command(const tool_run& run, const scratch_dir& folder, const std::string& trace,
                                        const std::vector<injection>& injections, const std::string& traced)
{
    // The address space is kept in one place from run to run, so that the
    // sanitizers' start makes the same calls each time.
    std::vector<std::string> args = {"-R",  env,   "-C", folder.path("").string(), strace, "-f", "-y", "-o", trace,
                                     "-E", test::sanitizer_options_under_strace()};
    if (!traced.empty())
        args.insert(args.end(), {"--seccomp-bpf", "-e", "trace=" + traced});
    for (const auto& failure : injections)
        args.insert(args.end(), {"-e", "inject=" + failure.name + ":error=" + failure.error +
                                           ":when=" + std::to_string(failure.ordinal)});
    args.push_back(run.program);
    args.insert(args.end(), run.args.begin(), run.args.end());
    return args;
}

run_result run_traced(const tool_run& run, const std::vector<injection>& injections = {},
                      const std::string& traced = {})
{
    const scratch_dir folder;
    const scratch_dir side;
    make_entries(folder, run.folder);
    const auto trace = side.path("trace").string();
    const auto err = side.path("stderr").string();

    pipe_ends input;
    pipe_ends output;
    std::array<child_stream, 3> streams{};
    if (run.input == standard_input::null_device)
        streams[0] = child_stream::file("/dev/null", O_RDONLY);
    else if (run.input == standard_input::pipe)
        streams[0] = child_stream::from(input.reading);
    if (!test::write_all_to(input.writing, run.piped))
        throw std::runtime_error("cannot fill the pipe of " + run.name);
    input.close_writing();
    if (run.output == standard_output::file)
        streams[1] = child_stream::file(folder.path("stdout").string(), O_WRONLY | O_CREAT | O_TRUNC);
    else if (run.output == standard_output::pipe)
        streams[1] = child_stream::from(output.writing);
    else if (run.output == standard_output::full_device)
        streams[1] = child_stream::file("/dev/full", O_WRONLY);
    else if (run.output == standard_output::appended_to_file)
        streams[1] = child_stream::file(folder.path(run.appended_to).string(), O_WRONLY | O_APPEND);
    if (!run.stderr_closed)
        streams[2] = child_stream::file(err, O_WRONLY | O_CREAT | O_TRUNC);

    run_result result;
    std::atomic<bool> stop{false};
    std::thread writer;
    {
        child_process tool(setarch, traced_command(run, folder, trace, injections, traced), streams);
        input.close_reading();
        output.close_writing();
        if (!run.fifo_data.empty())
            writer = std::thread(feed_fifo, folder.path("fifo").string(), std::cref(run.fifo_data), std::cref(stop));
        result.status = tool.wait(time_limit);
    }
    stop = true;
    if (writer.joinable())
        writer.join();
    result.folder = contents_of(folder);
    if (run.output == standard_output::pipe)
        result.folder["stdout"] = test::read_for(output.reading, 1 << 20, 1s);
    if (!run.stderr_closed)
        result.err = read_file(err);
    result.calls = calls_from_main(read_file(trace));
    return result;
}

// The folder as it must be after a run with `expected`.
folder_contents folder_after(const tool_run& run, const outcome& expected)
{
    folder_contents folder = run.folder;
    if (run.output == standard_output::file || run.output == standard_output::pipe)
        folder["stdout"] = "";
    for (const auto& [name, bytes] : expected.written)
        folder[name] = bytes;
    return folder;
}

void expect_outcome(const tool_run& run, const outcome& expected, const run_result& result)
{
    EXPECT_EQ(result.status, std::optional<int>(expected.status));
    if (!expected.message_lost) {
        EXPECT_TRUE(same_bytes(expected.err, result.err)) << "the message";
    }
    const auto folder = folder_after(run, expected);
    for (const auto& [name, bytes] : folder) {
        const auto found = result.folder.find(name);
        if (found == result.folder.end())
            ADD_FAILURE() << name << " is gone";
        else
            EXPECT_TRUE(same_bytes(bytes, found->second)) << name;
    }
    for (const auto& [name, bytes] : result.folder)
        if (folder.count(name) == 0)
            ADD_FAILURE() << name << " was made";
}

// Checks that the call of `point`, and no other, failed in the run; that
// an interrupted call was made again at once, but for close, which never
// is, since the descriptor is closed all the same.
::testing::AssertionResult failed_as_meant(const fault_point& point, const std::vector<system_call>& calls)
{
    const auto same = [&](const system_call& call) {
        return call.kind == point.call.kind && call.target == point.call.target;
    };
    const auto at = std::find_if(calls.begin(), calls.end(),
                                 [&](const system_call& call) { return same(call) && call.nth == point.call.nth; });
    if (at == calls.end())
        return ::testing::AssertionFailure() << "the call was not made";
    const auto injected = std::count_if(calls.begin(), calls.end(), [](const auto& call) { return call.injected; });
    if (injected != 1 || !at->injected)
        return ::testing::AssertionFailure() << injected << " calls failed, and not the one meant";
    if (point.error == "EINTR") {
        const bool again = at + 1 != calls.end() && same(at[1]);
        if (again != (point.call.kind != "close"))
            return ::testing::AssertionFailure() << "the interrupted call was" << (again ? "" : " not") << " made again";
    }
    return ::testing::AssertionSuccess();
}

// The fault points of the calls of a clean run: each call's failure, and
// its interruption where it can be interrupted.  Every call must have a
// row, and every row a call.
std::vector<fault_point> fault_points(const tool_run& run, const std::vector<system_call>& clean)
{
    std::vector<fault_point> points;
    // And where the coverage build's end begins.
    std::set<std::string> names = {"prlimit64"};
    for (const auto& call : clean)
        names.insert(call.name);
    std::string traced;
    for (const auto& name : names)
        traced += (traced.empty() ? "" : ",") + name;
    std::vector<bool> used(run.rows.size());
    for (const auto& call : clean) {
        const auto row = std::find_if(run.rows.begin(), run.rows.end(), [&](const auto& r) { return matches(r, call); });
        if (row == run.rows.end()) {
            ADD_FAILURE() << "no row says what a failure of " << describe(call) << " must give";
            continue;
        }
        used[static_cast<std::size_t>(row - run.rows.begin())] = true;
        for (const auto& error : failures_of(call.kind))
            points.push_back({&run, call, error, row->failed, traced});
        if (interruptible(call.kind) && row->may_be_interrupted)
            points.push_back({&run, call, "EINTR", call.kind == "close" ? row->failed : run.clean, traced});
    }
    for (std::size_t i = 0; i < run.rows.size(); ++i)
        if (!used[i] && (!run.rows[i].on_piped_output_only || run.output == standard_output::pipe))
            ADD_FAILURE() << "the clean run makes no call " << run.rows[i].kind << " " << run.rows[i].nth << " on "
                          << run.rows[i].target;
    return points;
}

void check_every_failed_call(const std::string& tool, const std::vector<tool_run>& runs)
{
    if (strace.empty() || setarch.empty() || env.empty())
        GTEST_SKIP() << "strace, setarch or env is not installed";
    std::vector<run_result> clean(runs.size());
    test::run_in_parallel(runs.size(), [&](std::size_t i) { clean[i] = run_traced(runs[i]); });
    std::vector<fault_point> points;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].name);
        {
            SCOPED_TRACE("the clean run");
            expect_outcome(runs[i], runs[i].clean, clean[i]);
        }
        const auto more = fault_points(runs[i], clean[i].calls);
        points.insert(points.end(), more.begin(), more.end());
    }
    std::vector<run_result> results(points.size());
    test::run_in_parallel(points.size(), [&](std::size_t i) {
        results[i] = run_traced(*points[i].run, {points[i].failure()}, points[i].traced);
    });
    std::map<std::string, int> tried;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& point = points[i];
        SCOPED_TRACE(point.run->name + ": " + point.error + " at " + describe(point.call));
        ++tried[point.call.kind];
        EXPECT_TRUE(failed_as_meant(point, results[i].calls));
        expect_outcome(*point.run, point.expected, results[i]);
    }
    std::cout << tool << ": " << runs.size() << " kinds of run, " << points.size() << " failed calls;";
    for (const auto& [kind, count] : tried)
        std::cout << " " << kind << ": " << count << ";";
    std::cout << "\n";
}

// The checks at the start, which no failure can spoil: a standard
// descriptor wrongly taken as closed keeps what it is open on, since the
// null device opened for it lands on another descriptor and is closed
// again; a pipe on standard output that cannot be asked its size, or not
// be let hold more, holds what it held; and the signal of a file-size
// limit only matters at the limit.
std::vector<fault_row> start_rows(const outcome& clean)
{
    return {{"fcntl", "stdin", 1, clean},
            {"fcntl", "stdout", 1, clean},
            {"fcntl", "stderr", 1, clean},
            {"fcntl", "stdout", 2, clean},
            {"fcntl", "stdout", 3, clean, true, true},
            {"rt_sigaction", "", 1, clean}};
}

// Where a standard descriptor is closed and the null device cannot be
// opened in its place, the next file opened would take its number.  A
// standard input left closed stops nothing, since no tool reads it but by
// a name; a standard output ends a tool that writes it with its message,
// before it opens a file; a standard error, into which every message
// would go, ends the run at once and silently.
const outcome no_standard_error{1, "", {}};

// The opens of the null device for the closed descriptors, in their order,
// and what the failure of each must give.
std::vector<fault_row> null_device_rows(const std::vector<outcome>& failed)
{
    std::vector<fault_row> rows;
    for (std::size_t i = 0; i < failed.size(); ++i)
        rows.push_back({"openat", "/dev/null", static_cast<int>(i + 1), failed[i], false});
    return rows;
}

// A message that cannot be written is lost, but for the status.
fault_row message_row(const outcome& clean)
{
    outcome lost = clean;
    lost.message_lost = true;
    return {"write", "stderr", 0, lost};
}

void add_rows(tool_run& run, const std::vector<fault_row>& rows)
{
    run.rows.insert(run.rows.end(), rows.begin(), rows.end());
}

const std::string old_file = SOURCE_DIR "/examples/todo.txt";

// vaskel converting `old` into new.csv, where reading `old` gives `data`
// and, on a pipe, each read is preceded by writing out what was converted.
tool_run conversion_run(const std::string& name, const std::string& old, const std::string& data)
{
    const std::string converted = model::conversion(data);
    tool_run run;
    run.name = name;
    run.program = VASKEL_PATH;
    run.args = {old, "new.csv"};
    run.clean = {0, "", {{"new.csv", converted}}};
    const outcome cannot_open_old{1, "Can't open oldfile", {}};
    const outcome cannot_open_new{1, "Can't open newfile", {}};
    const outcome cannot_write{1, "Can't write newfile", {{"new.csv", ""}}};
    add_rows(run, start_rows(run.clean));
    add_rows(run, {
                      {"openat", old, 1, cannot_open_old},
                      // Whether it is a folder, and whether it is the new file.
                      {"fstat", old, 1, cannot_open_old},
                      {"fstat", old, 2, cannot_open_old},
                      {"stat", "new.csv", 1, cannot_open_new},
                      {"openat", "new.csv", 1, cannot_open_new},
                      // Whether new.csv is a pipe, which may be let hold more.
                      {"fcntl", "new.csv", 1, run.clean},
                      // Whether a read may wait: only the pace of the output
                      // hangs on it.
                      {"fstat", old, 3, run.clean},
                      {"read", old, 1, {1, "Can't read oldfile", {{"new.csv", ""}}}},
                      {"write", "new.csv", 1, cannot_write},
                      {"close", old, 1, run.clean},
                      {"close", "new.csv", 1, {1, "Can't write newfile", {{"new.csv", converted}}}},
                  });
    // The read that finds the end of the data, after all was converted.
    if (!data.empty())
        run.rows.push_back({"read", old, 2, {1, "Can't read oldfile", {{"new.csv", converted}}}});
    return run;
}

std::vector<tool_run> vaskel_runs()
{
    const std::string old_data = read_file(old_file);
    std::vector<tool_run> runs;
    auto run = conversion_run("vaskel old.txt new.csv", "old.txt", old_data);
    run.folder = {{"old.txt", old_data}};
    runs.push_back(run);

    run.name = "vaskel old.txt new.csv, where new.csv holds a file to be emptied";
    run.folder["new.csv"] = "keep me\r\n";
    runs.push_back(run);

    run = conversion_run("vaskel old.txt new.csv <&- >&- 2>&-", "old.txt", old_data);
    run.folder = {{"old.txt", old_data}};
    run.input = standard_input::closed;
    run.output = standard_output::closed;
    run.stderr_closed = true;
    for (auto& row : run.rows)
        row.failed.err.clear();
    const auto reopened = null_device_rows({run.clean, run.clean, no_standard_error});
    run.rows.insert(run.rows.begin(), reopened.begin(), reopened.end());
    runs.push_back(run);

    run = conversion_run("cat old.txt | vaskel /dev/stdin new.csv", "/dev/stdin", old_data);
    run.input = standard_input::pipe;
    run.piped = old_data;
    runs.push_back(run);

    run = conversion_run("vaskel fifo new.csv, with a writer", "fifo", old_data);
    run.folder = {{"fifo", fifo_entry}};
    run.fifo_data = old_data;
    runs.push_back(run);

    runs.push_back(conversion_run("vaskel /dev/null new.csv", "/dev/null", ""));

    const outcome cannot_open_old{1, "Can't open oldfile", {}};
    const outcome cannot_open_new{1, "Can't open newfile", {}};
    {
        tool_run same;
        same.name = "vaskel old.txt old.txt";
        same.program = VASKEL_PATH;
        same.args = {"old.txt", "old.txt"};
        same.folder = {{"old.txt", old_data}};
        same.clean = {1, "Can't open newfile: same file as oldfile", {}};
        add_rows(same, start_rows(same.clean));
        add_rows(same, {
                           {"openat", "old.txt", 1, cannot_open_old},
                           {"fstat", "old.txt", 1, cannot_open_old},
                           {"fstat", "old.txt", 2, cannot_open_old},
                           {"stat", "old.txt", 1, cannot_open_new},
                           message_row(same.clean),
                       });
        runs.push_back(same);
    }
    {
        tool_run missing;
        missing.name = "vaskel missing.txt new.csv";
        missing.program = VASKEL_PATH;
        missing.args = {"missing.txt", "new.csv"};
        missing.clean = cannot_open_old;
        add_rows(missing, start_rows(missing.clean));
        add_rows(missing, {{"openat", "missing.txt", 1, cannot_open_old}, message_row(missing.clean)});
        runs.push_back(missing);
    }
    {
        tool_run folder;
        folder.name = "vaskel folder new.csv";
        folder.program = VASKEL_PATH;
        folder.args = {"folder", "new.csv"};
        folder.folder = {{"folder", folder_entry}};
        folder.clean = cannot_open_old;
        add_rows(folder, start_rows(folder.clean));
        add_rows(folder, {{"", "folder", 0, cannot_open_old}, message_row(folder.clean)});
        runs.push_back(folder);
    }
    {
        tool_run full;
        full.name = "vaskel /dev/null /dev/full";
        full.program = VASKEL_PATH;
        full.args = {"/dev/null", "/dev/full"};
        full.clean = {1, "Can't write newfile", {}};
        add_rows(full, start_rows(full.clean));
        add_rows(full, {
                           {"openat", "/dev/null", 1, cannot_open_old},
                           {"fstat", "/dev/null", 1, cannot_open_old},
                           {"fstat", "/dev/null", 2, cannot_open_old},
                           {"stat", "/dev/full", 1, cannot_open_new},
                           {"openat", "/dev/full", 1, cannot_open_new},
                           {"fcntl", "/dev/full", 1, full.clean},
                           {"fstat", "/dev/null", 3, full.clean},
                           // Nothing was converted, so nothing is lost.
                           {"read", "/dev/null", 1, {1, "Can't read oldfile", {}}},
                           {"write", "/dev/full", 1, full.clean},
                           {"close", "/dev/null", 1, full.clean},
                           {"close", "/dev/full", 1, full.clean},
                           message_row(full.clean),
                       });
        runs.push_back(full);
    }
    return runs;
}

TEST(EveryFailedSystemCall, GivesTheVaskelUserItsMessageAndLeavesTheFilesAsPromised)
{
    check_every_failed_call("vaskel", vaskel_runs());
}

// A closed standard descriptor for which the null device cannot be opened,
// in each tool, with each of the other two open; with standard error
// closed as well, where a message would go into a data file.  None but
// vaskel, which opens its files whatever becomes of standard output,
// opens a file of its folder once a stream is missing.
TEST(EveryFailedSystemCall, OfTheNullDeviceLeavesAStreamMissingAsTheToolTreatsIt)
{
    if (strace.empty() || setarch.empty() || env.empty())
        GTEST_SKIP() << "strace, setarch or env is not installed";
    const std::string old_data = read_file(old_file);
    const std::string csv_data = read_file(SOURCE_DIR "/tests/data/todo.csv");
    const std::string label_file = std::string(120, 'h') + "LABEL" + std::string(1, '\0');
    const outcome converted{0, "", {{"new.csv", model::conversion(old_data)}}};
    const outcome cannot_write{1, "cannot write standard output\r\n", {}};
    constexpr auto null_input = standard_input::null_device;
    constexpr auto closed_input = standard_input::closed;
    constexpr auto on_file = standard_output::file;
    constexpr auto closed_output = standard_output::closed;
    struct row {
        std::string name;
        std::string program;
        std::vector<std::string> args;
        folder_contents folder;
        standard_input input;
        standard_output output;
        bool stderr_closed;
        int nth; // the open of the null device that fails, among the run's
        outcome expected;
        bool opens_files;
    };
    const std::vector<row> rows = {
        {"vaskel old.txt new.csv <&-", VASKEL_PATH, {"old.txt", "new.csv"}, {{"old.txt", old_data}}, closed_input, on_file, false, 1, converted, true},
        {"vaskel old.txt new.csv >&-", VASKEL_PATH, {"old.txt", "new.csv"}, {{"old.txt", old_data}}, null_input, closed_output, false, 1, converted, true},
        {"vaskel old.txt new.csv >&- 2>&-, standard error", VASKEL_PATH, {"old.txt", "new.csv"}, {{"old.txt", old_data}}, null_input, closed_output, true, 2, no_standard_error, false},
        {"csvlist items.csv <&-", CSVLIST_PATH, {"items.csv"}, {{"items.csv", csv_data}}, closed_input, on_file, false, 1, {0, "", {{"stdout", model::listing(csv_data)}}}, true},
        {"csvlist items.csv >&-", CSVLIST_PATH, {"items.csv"}, {{"items.csv", csv_data}}, null_input, closed_output, false, 1, cannot_write, false},
        {"csvlist items.csv 2>&-", CSVLIST_PATH, {"items.csv"}, {{"items.csv", csv_data}}, null_input, on_file, true, 1, no_standard_error, false},
        {"lbllist labelled.lbl <&-", LBLLIST_PATH, {"labelled.lbl"}, {{"labelled.lbl", label_file}}, closed_input, on_file, false, 1, {0, "", {{"stdout", "labelled.lbl\tLABEL\r\n"}}}, true},
        {"lbllist labelled.lbl >&-", LBLLIST_PATH, {"labelled.lbl"}, {{"labelled.lbl", label_file}}, null_input, closed_output, false, 1, cannot_write, false},
        {"lbllist >&-, with no names to list", LBLLIST_PATH, {}, {}, null_input, closed_output, false, 1, {0, "", {}}, false},
        {"lbllist labelled.lbl 2>&-", LBLLIST_PATH, {"labelled.lbl"}, {{"labelled.lbl", label_file}}, null_input, on_file, true, 1, no_standard_error, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        tool_run run;
        run.program = r.program;
        run.args = r.args;
        run.folder = r.folder;
        run.input = r.input;
        run.output = r.output;
        run.stderr_closed = r.stderr_closed;
        const auto clean = run_traced(run);
        const auto null_device = std::find_if(clean.calls.begin(), clean.calls.end(), [&](const auto& made) {
            return made.kind == "openat" && made.target == "/dev/null" && made.nth == r.nth;
        });
        ASSERT_NE(null_device, clean.calls.end());
        const auto result = run_traced(run, {{null_device->name, null_device->ordinal, "EMFILE"}});
        expect_outcome(run, r.expected, result);
        const bool opened_a_file = std::any_of(result.calls.begin(), result.calls.end(), [&](const auto& made) {
            return made.kind == "openat" && r.folder.count(made.target) != 0;
        });
        EXPECT_EQ(opened_a_file, r.opens_files);
    }
}

const std::string csv_file = SOURCE_DIR "/tests/data/todo.csv";

// csvlist listing `file`, where reading it gives `data`.  Where the file
// is not a regular one, what was listed is written out before each read,
// the first line feed before the first.
tool_run listing_run(const std::string& name, const std::string& file, const std::string& data, bool paced)
{
    const std::string listed = model::listing(data);
    tool_run run;
    run.name = name;
    run.program = CSVLIST_PATH;
    run.args = {file};
    run.clean = {0, "", {{"stdout", listed}}};
    const outcome cannot_open{1, "cannot open " + file + "\r\n", {}};
    const std::string cannot_write = "cannot write standard output\r\n";
    const std::string cannot_read = "cannot read " + file + "\r\n";
    const std::string first_line_feed = model::listing("");
    add_rows(run, start_rows(run.clean));
    add_rows(run, {
                      {"openat", file, 1, cannot_open},
                      // Whether it is a folder, and whether it is standard
                      // output: where the system cannot tell what standard
                      // output is, it may be the file itself.
                      {"fstat", file, 1, cannot_open},
                      {"fstat", file, 2, cannot_open},
                      {"fstat", "stdout", 1, {1, cannot_write, {}}},
                      // Whether a read may wait.
                      {"fstat", file, 3, run.clean},
                      {"read", file, 1, {1, cannot_read, {{"stdout", first_line_feed}}}},
                      {"write", "stdout", 1, {1, cannot_write, {}}},
                      {"close", file, 1, run.clean},
                      {"close", "stdout", 1, {1, cannot_write, {{"stdout", listed}}}},
                  });
    if (!data.empty())
        run.rows.push_back({"read", file, 2, {1, cannot_read, {{"stdout", listed}}}});
    if (paced && !data.empty())
        run.rows.push_back({"write", "stdout", 2, {1, cannot_write, {{"stdout", first_line_feed}}}});
    return run;
}

std::vector<tool_run> csvlist_runs()
{
    const std::string csv_data = read_file(csv_file);
    std::vector<tool_run> runs;
    auto run = listing_run("csvlist items.csv > stdout", "items.csv", csv_data, false);
    run.folder = {{"items.csv", csv_data}};
    runs.push_back(run);

    run.name = "csvlist items.csv <&- > stdout";
    run.input = standard_input::closed;
    const auto reopened = null_device_rows({run.clean});
    run.rows.insert(run.rows.begin(), reopened.begin(), reopened.end());
    runs.push_back(run);

    run = listing_run("cat items.csv | csvlist /dev/stdin | cat", "/dev/stdin", csv_data, true);
    run.input = standard_input::pipe;
    run.piped = csv_data;
    run.output = standard_output::pipe;
    runs.push_back(run);

    runs.push_back(listing_run("csvlist /dev/null > stdout", "/dev/null", "", true));

    const std::string cannot_write = "cannot write standard output\r\n";
    {
        const outcome cannot_open{1, "cannot open /dev/null\r\n", {}};
        tool_run full;
        full.name = "csvlist /dev/null > /dev/full";
        full.program = CSVLIST_PATH;
        full.args = {"/dev/null"};
        full.output = standard_output::full_device;
        full.clean = {1, cannot_write, {}};
        add_rows(full, start_rows(full.clean));
        add_rows(full, {
                           {"openat", "/dev/null", 1, cannot_open},
                           {"fstat", "/dev/null", 1, cannot_open},
                           {"fstat", "/dev/null", 2, cannot_open},
                           {"fstat", "stdout", 1, full.clean},
                           {"fstat", "/dev/null", 3, full.clean},
                           // The empty line that starts the listing goes out
                           // before the first read, which a failed write
                           // leaves unmade.
                           {"write", "stdout", 1, full.clean},
                           {"close", "/dev/null", 1, full.clean},
                           {"close", "stdout", 1, full.clean},
                           message_row(full.clean),
                       });
        runs.push_back(full);
    }
    {
        tool_run same;
        same.name = "csvlist items.csv >> items.csv";
        same.program = CSVLIST_PATH;
        same.args = {"items.csv"};
        same.folder = {{"items.csv", csv_data}};
        same.output = standard_output::appended_to_file;
        same.appended_to = "items.csv";
        same.clean = {1, "cannot list items.csv: it is standard output\r\n", {}};
        const outcome cannot_open{1, "cannot open items.csv\r\n", {}};
        add_rows(same, start_rows(same.clean));
        add_rows(same, {
                           {"openat", "items.csv", 1, cannot_open},
                           {"fstat", "items.csv", 1, cannot_open},
                           {"fstat", "items.csv", 2, cannot_open},
                           {"fstat", "stdout", 1, {1, cannot_write, {}}},
                           message_row(same.clean),
                       });
        runs.push_back(same);
    }
    for (const std::string name : {"missing.csv", "folder"}) {
        tool_run unopened;
        unopened.name = "csvlist " + name;
        unopened.program = CSVLIST_PATH;
        unopened.args = {name};
        if (name == "folder")
            unopened.folder = {{"folder", folder_entry}};
        unopened.clean = {1, "cannot open " + name + "\r\n", {}};
        add_rows(unopened, start_rows(unopened.clean));
        add_rows(unopened, {{"", name, 0, unopened.clean}, message_row(unopened.clean)});
        runs.push_back(unopened);
    }
    return runs;
}

TEST(EveryFailedSystemCall, GivesTheCsvlistUserItsMessageAndLeavesTheFilesAsPromised)
{
    check_every_failed_call("csvlist", csvlist_runs());
}

// A call of a run, by what it is and on what.
struct call_of_run {
    std::string kind;
    std::string target;
    int nth = 1;
};

// A read error and output lost in one run, the final write or close of the
// output failing after the read: the user is told of the output lost,
// which matters most, and of nothing else.
TEST(EveryFailedSystemCall, OfAReadWithTheOutputLostTooTellsOnlyOfTheOutputLost)
{
    if (strace.empty() || setarch.empty() || env.empty())
        GTEST_SKIP() << "strace, setarch or env is not installed";
    const std::string old_data = read_file(old_file);
    const std::string csv_data = read_file(csv_file);
    const std::string cannot_write = "cannot write standard output\r\n";
    struct lost_output_case {
        tool_run run;
        std::vector<call_of_run> failed; // read 2 finds the end of the data
        outcome expected;
    };
    const auto converting = [&](const std::string& name, const std::string& new_name,
                                const std::vector<call_of_run>& failed, const outcome& expected) {
        lost_output_case row{{}, failed, expected};
        row.run.name = name;
        row.run.program = VASKEL_PATH;
        row.run.args = {"old.txt", new_name};
        row.run.folder = {{"old.txt", old_data}};
        return row;
    };
    const auto listing = [&](const std::string& name, standard_output output, const std::vector<call_of_run>& failed,
                             const outcome& expected) {
        lost_output_case row{{}, failed, expected};
        row.run.name = name;
        row.run.program = CSVLIST_PATH;
        row.run.args = {"items.csv"};
        row.run.folder = {{"items.csv", csv_data}};
        row.run.output = output;
        return row;
    };
    const std::vector<lost_output_case> cases = {
        converting("vaskel old.txt /dev/full", "/dev/full", {{"read", "old.txt", 2}}, {1, "Can't write newfile", {}}),
        converting("vaskel old.txt new.csv, its close failing", "new.csv",
                   {{"read", "old.txt", 2}, {"close", "new.csv", 1}},
                   {1, "Can't write newfile", {{"new.csv", model::conversion(old_data)}}}),
        listing("csvlist items.csv > /dev/full", standard_output::full_device, {{"read", "items.csv", 2}},
                {1, cannot_write, {}}),
        listing("csvlist items.csv > stdout, its close failing", standard_output::file,
                {{"read", "items.csv", 2}, {"close", "stdout", 1}},
                {1, cannot_write, {{"stdout", model::listing(csv_data)}}}),
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.run.name);
        const auto clean = run_traced(row.run);
        std::vector<injection> injections;
        for (const auto& wanted : row.failed) {
            const auto call = std::find_if(clean.calls.begin(), clean.calls.end(), [&](const auto& made) {
                return made.kind == wanted.kind && made.target == wanted.target && made.nth == wanted.nth;
            });
            ASSERT_NE(call, clean.calls.end()) << "the clean run makes no call " << wanted.kind << " "
                                               << wanted.nth << " on " << wanted.target;
            injections.push_back({call->name, call->ordinal, "EIO"});
        }
        const auto result = run_traced(row.run, injections);
        const auto failed = std::count_if(result.calls.begin(), result.calls.end(),
                                          [](const auto& call) { return call.injected; });
        EXPECT_EQ(failed, static_cast<long>(row.failed.size()));
        expect_outcome(row.run, row.expected, result);
    }
}

// A file and the label that lbllist must show for it.
struct labelled_file {
    std::string name;
    std::string label;
};

// The listing of `files`, with an empty label for `unread`.
std::string labels_listed(const std::vector<labelled_file>& files, const std::string& unread = "")
{
    std::string lines;
    for (const auto& file : files)
        lines += file.name + "\t" + (file.name == unread ? "" : file.label) + "\r\n";
    return lines;
}

// For each file: whatever call on it fails, its label is shown empty, but
// that the close of a file that was read does not matter.
void add_label_rows(tool_run& run, const std::vector<labelled_file>& files)
{
    for (const auto& file : files) {
        outcome unread = run.clean;
        if (run.clean.status == 0)
            unread.written["stdout"] = labels_listed(files, file.name);
        if (!file.label.empty())
            run.rows.push_back({"close", file.name, 1, run.clean});
        run.rows.push_back({"", file.name, 0, unread});
    }
}

std::vector<tool_run> lbllist_runs()
{
    const std::string head(120, 'h');
    const std::string piped = head + "PIPE LABEL";
    const std::vector<labelled_file> files = {
        {"labelled.lbl", "LABEL"}, {"full.lbl", std::string(33, 'F')}, {"short.lbl", "0123456789"},
        {"tiny.lbl", ""},          {"missing", ""},                   {"folder", ""},
        {"/dev/null", ""},         {"fifo", ""},                      {"/dev/stdin", "PIPE LABEL"},
    };
    const std::string labelled = head + "LABEL" + std::string(1, '\0') + "after";
    const std::string cannot_write = "cannot write standard output\r\n";
    std::vector<tool_run> runs;
    {
        tool_run run;
        run.name = "cat piped | lbllist labelled.lbl full.lbl short.lbl tiny.lbl missing folder /dev/null fifo "
                   "/dev/stdin > stdout";
        run.program = LBLLIST_PATH;
        for (const auto& file : files)
            run.args.push_back(file.name);
        run.folder = {{"labelled.lbl", labelled},          {"full.lbl", head + std::string(33, 'F') + "xx"},
                      {"short.lbl", head + "0123456789"}, {"tiny.lbl", std::string(50, 't')},
                      {"folder", folder_entry},          {"fifo", fifo_entry}};
        run.input = standard_input::pipe;
        run.piped = piped;
        run.clean = {0, "", {{"stdout", labels_listed(files)}}};
        add_rows(run, start_rows(run.clean));
        add_label_rows(run, files);
        add_rows(run, {
                          {"write", "stdout", 1, {1, cannot_write, {}}},
                          {"close", "stdout", 1, {1, cannot_write, run.clean.written}},
                      });
        runs.push_back(run);
    }
    const std::vector<labelled_file> one = {{"labelled.lbl", "LABEL"}};
    {
        tool_run full;
        full.name = "lbllist labelled.lbl > /dev/full";
        full.program = LBLLIST_PATH;
        full.args = {"labelled.lbl"};
        full.folder = {{"labelled.lbl", labelled}};
        full.output = standard_output::full_device;
        full.clean = {1, cannot_write, {}};
        add_rows(full, start_rows(full.clean));
        add_label_rows(full, one);
        add_rows(full, {{"write", "stdout", 1, full.clean}, {"close", "stdout", 1, full.clean}, message_row(full.clean)});
        runs.push_back(full);
    }
    {
        tool_run quiet;
        quiet.name = "lbllist 2>&-";
        quiet.program = LBLLIST_PATH;
        quiet.args = {"labelled.lbl"};
        quiet.folder = {{"labelled.lbl", labelled}};
        quiet.stderr_closed = true;
        quiet.clean = {0, "", {{"stdout", labels_listed(one)}}};
        add_rows(quiet, null_device_rows({no_standard_error}));
        add_rows(quiet, start_rows(quiet.clean));
        add_label_rows(quiet, one);
        add_rows(quiet, {
                            {"write", "stdout", 1, {1, "", {}}},
                            {"close", "stdout", 1, {1, "", quiet.clean.written}},
                        });
        runs.push_back(quiet);
    }
    {
        // A failed close of a standard output never open loses nothing but
        // where the system says it was not open.
        tool_run closed;
        closed.name = "lbllist >&-";
        closed.program = LBLLIST_PATH;
        closed.output = standard_output::closed;
        add_rows(closed, null_device_rows({closed.clean}));
        add_rows(closed, start_rows(closed.clean));
        closed.rows.push_back({"close", "stdout", 1, {1, cannot_write, {}}});
        runs.push_back(closed);
    }
    return runs;
}

TEST(EveryFailedSystemCall, GivesTheLbllistUserItsMessageAndLeavesTheFilesAsPromised)
{
    check_every_failed_call("lbllist", lbllist_runs());
}

} // namespace
} // namespace todo
