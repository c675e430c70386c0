// Every read, write, seek and close that a tool makes on its data files in
// a clean run is made to fail, to come back short or to be interrupted,
// one call per run.  strace injects the errors and interruptions; the
// preloaded short_io_shim makes the short counts, which strace cannot.
// Each run is held against the clean one, against an independent model of
// the tool, and against what the tool promises for that kind of fault.

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "common/dos_text.hpp"
#include "models.hpp"
#include "strace_runs.hpp"
#include "test_support.hpp"

namespace todo {
namespace {

using test::read_file;
using test::scratch_dir;

const std::string strace = test::find_program("strace");
const std::string setarch = test::find_program("setarch");
const std::string env = test::find_program("env");

enum class fault { eio, enospc, eintr, half, one_byte };

const char* name_of(fault kind)
{
    switch (kind) {
    case fault::eio:
        return "EIO";
    case fault::enospc:
        return "ENOSPC";
    case fault::eintr:
        return "EINTR";
    case fault::half:
        return "half the count";
    case fault::one_byte:
        return "1 byte";
    }
    return "";
}

bool made_by_strace(fault kind)
{
    return kind == fault::eio || kind == fault::enospc || kind == fault::eintr;
}

// The faults each call is tried with.
std::vector<fault> faults_for(const std::string& call)
{
    if (call == "read")
        return {fault::eio, fault::eintr, fault::half, fault::one_byte};
    if (call == "write")
        return {fault::eio, fault::enospc, fault::eintr, fault::half, fault::one_byte};
    if (call == "close")
        return {fault::eio, fault::eintr};
    return {fault::eio}; // lseek
}

// One traced system call.  `file` is what the descriptor is open on: the
// name of an input, "output" for the run's output, or the path itself.
struct traced_call {
    std::string call;
    int fd = -1;
    std::string file;
    long long asked = 0; // the count asked for by a read or write
    long long result = 0;
    bool injected = false;
};

std::vector<traced_call> parse_trace(const std::string& trace, const std::string& output)
{
    static const std::regex line_pattern(
        R"(^(?:\d+ +)?(read|write|close|lseek|openat)\((.*)\) += (-?\d+)(?:<([^>]*)>)?(.*)$)");
    static const std::regex fd_pattern(R"(^(\d+)<([^>]*)>)");
    static const std::regex count_pattern(R"(, (\d+)$)");
    std::vector<traced_call> calls;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch parts;
        if (!std::regex_match(line, parts, line_pattern))
            continue;
        traced_call call;
        call.call = parts[1];
        const std::string args = parts[2];
        call.result = std::stoll(parts[3]);
        call.injected = parts[5].str().find("(INJECTED)") != std::string::npos;
        std::smatch found;
        if (call.call == "openat") {
            call.fd = static_cast<int>(call.result);
            call.file = parts[4];
        } else if (std::regex_search(args, found, fd_pattern)) {
            call.fd = std::stoi(found[1]);
            call.file = found[2];
        }
        if ((call.call == "read" || call.call == "write") && std::regex_search(args, found, count_pattern))
            call.asked = std::stoll(found[1]);
        if (call.file == output)
            call.file = "output";
        calls.push_back(call);
    }
    return calls;
}

// A tool run on its data files.  The output is the new file (vaskel) or
// the file that standard output is opened on.
struct tool_case {
    std::string name;
    std::string program;
    std::vector<std::string> args; // "OUTPUT" stands for the run's output
    std::map<std::string, std::string> inputs; // path -> bytes
    std::string clean_output;                  // from the models or written by hand
    std::string write_message;
    bool output_is_standard_output = true;
    // What is written when the read of an input fails.  `argument` is the
    // open the read belongs to, `read_before` what that open had read.
    std::function<std::string(std::size_t argument, std::size_t read_before)> output_after_read_error;
    std::function<std::string(std::size_t argument)> read_message;
    int read_error_status = 1;
    // Whether a line of the input is long enough to be written in parts,
    // so that part of it may be written before a read error.
    bool streams_long_lines = true;
};

// A call of the clean run and how to find it again.
struct fault_point {
    traced_call call;
    int nth_on_file = 0;      // among the calls of its kind on its file, from 1
    int nth_of_kind = 0;      // among all calls of its kind, from 1, as strace counts
    std::size_t argument = 0; // how many data files were opened before it, less one
    std::size_t read_before = 0;
    std::size_t written_before = 0;
    fault kind = fault::eio;
};

struct run_outcome {
    int status = -1;
    std::string err;
    std::string output;
    std::vector<traced_call> calls;
    std::map<std::string, bool> inputs_unchanged;
};

std::string short_io_setting(const fault_point& point, const std::string& output)
{
    const std::string path = point.call.file == "output" ? output : point.call.file;
    return "TODO_SHORT_IO=" + point.call.call + " " + std::to_string(point.nth_on_file) + " " +
           (point.kind == fault::half ? "half" : "one") + " " + path;
}

std::string strace_injection(const fault_point& point)
{
    const std::string error = point.kind == fault::eio ? "EIO" : point.kind == fault::enospc ? "ENOSPC" : "EINTR";
    return "inject=" + point.call.call + ":error=" + error + ":when=" + std::to_string(point.nth_of_kind);
}

// The arguments of setarch that run a program under strace, writing the
// trace of `calls` to `trace`.  strace counts every call of a kind, the
// program's start included; with the sanitizers that start reads the
// memory map in pieces whose number follows where things were mapped, so
// the address space is kept in one place from run to run.
std::vector<std::string> strace_command(const std::string& trace, const std::string& calls)
{
    return {"-R", strace, "-f", "--seccomp-bpf", "-y", "-o", trace, "-e", "trace=" + calls, "-E", test::sanitizer_options_under_strace()};
}

// Runs the tool under strace, with the fault of `point` when there is one.
run_outcome run_traced(const tool_case& tool, const std::optional<fault_point>& point)
{
    const scratch_dir dir;
    const auto output = dir.path("output").string();
    const auto trace = dir.path("trace").string();
    auto args = strace_command(trace, "read,write,close,lseek,openat");
    if (point && made_by_strace(point->kind)) {
        args.insert(args.end(), {"-e", strace_injection(*point)});
    } else if (point) {
        args.insert(args.end(), {"-E", "LD_PRELOAD=" SHORT_IO_SHIM_PATH, "-E", short_io_setting(*point, output)});
    }
    args.push_back(tool.program);
    for (const auto& arg : tool.args)
        args.push_back(arg == "OUTPUT" ? output : arg);
    const auto result =
        test::run_program(setarch, args, tool.output_is_standard_output ? output : dir.path("stdout").string());
    run_outcome outcome;
    outcome.status = result.status;
    outcome.err = result.err;
    outcome.output = read_file(output);
    outcome.calls = parse_trace(read_file(trace), output);
    for (const auto& [path, bytes] : tool.inputs)
        outcome.inputs_unchanged[path] = read_file(path) == bytes;
    return outcome;
}

bool is_data_file(const tool_case& tool, const std::string& file)
{
    return file == "output" || tool.inputs.count(file) > 0;
}

// Every read, write, seek and close on a data file in the clean run, with
// each fault that call is tried with.
std::vector<fault_point> fault_points(const tool_case& tool, const std::vector<traced_call>& clean)
{
    std::vector<fault_point> points;
    std::map<std::string, int> of_kind;
    std::map<std::string, int> on_file;
    std::size_t opens = 0;
    std::size_t read_before = 0;
    std::size_t written_before = 0;
    for (const auto& call : clean) {
        ++of_kind[call.call];
        if (!is_data_file(tool, call.file))
            continue;
        if (call.call == "openat") {
            ++opens;
            read_before = 0;
            continue;
        }
        fault_point point;
        point.call = call;
        point.nth_on_file = ++on_file[call.call + " " + call.file];
        point.nth_of_kind = of_kind[call.call];
        point.argument = opens == 0 ? 0 : opens - 1;
        point.read_before = read_before;
        point.written_before = written_before;
        for (const fault kind : faults_for(call.call)) {
            point.kind = kind;
            points.push_back(point);
        }
        if (call.call == "read" && call.result > 0)
            read_before += static_cast<std::size_t>(call.result);
        if (call.call == "write" && call.file == "output" && call.result > 0)
            written_before += static_cast<std::size_t>(call.result);
    }
    return points;
}

std::string describe(const fault_point& point)
{
    const auto& file = point.call.file;
    return std::string(name_of(point.kind)) + " at " + point.call.call + " " + std::to_string(point.nth_on_file) +
           " on " + (file.size() > 80 ? "..." + file.substr(file.size() - 60) : file) + " (call " +
           std::to_string(point.nth_of_kind) + " of its kind)";
}

// Where the faulty run made the call of `point` again, if it did.
std::optional<std::size_t> same_call(const std::vector<traced_call>& calls, const fault_point& point)
{
    int seen = 0;
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].call == point.call.call && calls[i].file == point.call.file && ++seen == point.nth_on_file)
            return i;
    return std::nullopt;
}

// Checks that the fault of `point` really happened in `run`.
::testing::AssertionResult fault_happened(const fault_point& point, const run_outcome& run)
{
    const auto injected = std::count_if(run.calls.begin(), run.calls.end(), [](const auto& c) { return c.injected; });
    const auto at = same_call(run.calls, point);
    if (!at)
        return ::testing::AssertionFailure() << "the call was not made";
    const auto& call = run.calls[*at];
    if (!made_by_strace(point.kind)) {
        const long long wanted = point.kind == fault::one_byte ? 1 : std::max(point.call.asked / 2, 1LL);
        if (injected != 0 || call.asked != wanted)
            return ::testing::AssertionFailure() << "the call asked for " << call.asked << " bytes, not " << wanted;
        return ::testing::AssertionSuccess();
    }
    if (injected != 1 || !call.injected)
        return ::testing::AssertionFailure() << injected << " calls injected, and not the one wanted";
    if (point.kind == fault::eintr && point.call.call != "close") {
        const bool retried = *at + 1 < run.calls.size() && run.calls[*at + 1].call == call.call &&
                             run.calls[*at + 1].file == call.file && run.calls[*at + 1].asked == call.asked;
        if (!retried)
            return ::testing::AssertionFailure() << "the interrupted call was not made again at once";
    }
    if (point.call.call == "close") {
        const bool retried = *at + 1 < run.calls.size() && run.calls[*at + 1].call == "close" &&
                             run.calls[*at + 1].fd == call.fd;
        if (retried)
            return ::testing::AssertionFailure() << "a failed close was made again";
    }
    return ::testing::AssertionSuccess();
}

struct expected_run {
    int status = 0;
    std::string err;
    std::string output;
    // After a failed read, the part of a line read before it may have been
    // written too, since long lines stream: `output` is then what must at
    // least be there, and the rest is checked as a prefix of a clean run.
    bool may_hold_more = false;
};

expected_run expected_for(const tool_case& tool, const fault_point& point)
{
    const bool output = point.call.file == "output";
    const bool error = point.kind == fault::eio || point.kind == fault::enospc;
    // An interrupted close has closed the descriptor all the same, but what
    // it was to write out may be lost, so it fails the output like any other.
    if (output && point.call.call == "close")
        return {1, tool.write_message, tool.clean_output};
    if (output && error)
        return {1, tool.write_message, tool.clean_output.substr(0, point.written_before)};
    if (error && (point.call.call == "read" || point.call.call == "lseek"))
        return {tool.read_error_status, tool.read_message(point.argument),
                tool.output_after_read_error(point.argument, point.read_before),
                tool.read_error_status != 0 && tool.streams_long_lines};
    return {0, "", tool.clean_output};
}

// Shows where two large outputs part, with a little on either side.
::testing::AssertionResult same_output(std::string_view expected, std::string_view actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    const std::size_t first = test::first_difference(expected, actual);
    const std::size_t from = first < 32 ? 0 : first - 32;
    return ::testing::AssertionFailure()
        << "expected " << expected.size() << " bytes, got " << actual.size() << ", parting at offset " << first
        << "; from offset " << from << ": " << test::same_bytes(expected.substr(from, 64), actual.substr(from, 64)).message();
}

std::vector<run_outcome> run_in_parallel(const tool_case& tool, const std::vector<fault_point>& points)
{
    std::vector<run_outcome> outcomes(points.size());
    test::run_in_parallel(points.size(), [&](std::size_t n) { outcomes[n] = run_traced(tool, points[n]); });
    return outcomes;
}

void check_every_fault(const tool_case& tool)
{
    if (strace.empty() || setarch.empty())
        GTEST_SKIP() << "strace or setarch is not installed";
    const auto clean = run_traced(tool, std::nullopt);
    ASSERT_EQ(clean.status, 0) << clean.err;
    ASSERT_TRUE(same_output(tool.clean_output, clean.output)) << "the clean run";
    const auto points = fault_points(tool, clean.calls);
    ASSERT_FALSE(points.empty());
    const auto outcomes = run_in_parallel(tool, points);
    std::map<std::string, int> tried;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& point = points[i];
        const auto& run = outcomes[i];
        SCOPED_TRACE(tool.name + ": " + describe(point));
        ++tried[point.call.call + " " + name_of(point.kind)];
        EXPECT_TRUE(fault_happened(point, run));
        const auto expected = expected_for(tool, point);
        EXPECT_EQ(run.status, expected.status);
        EXPECT_TRUE(test::same_bytes(expected.err, run.err));
        if (expected.may_hold_more)
            EXPECT_TRUE(same_output(expected.output, run.output.substr(0, expected.output.size())));
        else
            EXPECT_TRUE(same_output(expected.output, run.output));
        if (expected.status != 0) {
            EXPECT_TRUE(tool.clean_output.starts_with(run.output)) << "what was written is not a prefix";
        }
        for (const auto& [path, unchanged] : run.inputs_unchanged)
            EXPECT_TRUE(unchanged) << path << " was changed";
    }
    std::string summary;
    for (const auto& [what, count] : tried)
        summary += " " + what + ": " + std::to_string(count) + ";";
    std::cout << tool.name << ": " << points.size() << " faults injected;" << summary << "\n";
}

constexpr std::size_t three_blocks = 3 * sys::block_size;

// A 1.4 file of more than three read blocks, with notes, `~` escapes,
// counts after a `-`, and notes long enough to cross blocks.
std::string several_blocks_of_1_4()
{
    std::string data;
    for (int i = 0; i < 10; ++i)
        data += std::to_string(i) + " Category " + std::to_string(i) + "\r\n";
    data += "~\r\n";
    for (int i = 0; data.size() < three_blocks + 40000; ++i) {
        data += std::to_string(i % 10) + " " + static_cast<char>('A' + i % 26) + "\r\ntext " + std::to_string(i) +
                "\r\ntwo\r\nthree\r\n";
        data += std::to_string(i % 6) + (i % 4 == 0 ? "-" : " ") + std::to_string(i) + "\r\nab" +
                (i % 3 == 0 ? "-" : " ") + "\r\n";
        for (int n = 0; n < i % 4; ++n)
            data += "note ~~ " + std::string(i % 50 == 1 ? 30000 : 30, static_cast<char>('a' + n)) + "\r\n";
        data += "~\r\n";
    }
    return data;
}

// The lines of `data` that were read whole before the first `size` bytes ended.
std::string_view whole_lines(std::string_view data, std::size_t size)
{
    const auto last = size == 0 ? std::string_view::npos : data.substr(0, size).rfind('\n');
    return data.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

TEST(FaultInjection, VaskelMeetsEveryFaultOfItsDataFilesAsPromised)
{
    const scratch_dir dir;
    const std::string old_data = several_blocks_of_1_4();
    const auto old_file = dir.write("old.txt", old_data);
    tool_case tool;
    tool.name = "vaskel";
    tool.program = VASKEL_PATH;
    tool.args = {old_file, "OUTPUT"};
    tool.inputs = {{old_file, old_data}};
    tool.clean_output = model::conversion(old_data);
    tool.write_message = "Can't write newfile";
    tool.output_is_standard_output = false;
    tool.read_message = [](std::size_t) { return std::string("Can't read oldfile"); };
    // Past the first read the lines read hold the category lines and the
    // first `~`, so the model's own end adds nothing.
    tool.output_after_read_error = [&](std::size_t, std::size_t read) {
        return read == 0 ? std::string() : model::conversion(whole_lines(old_data, read));
    };
    check_every_fault(tool);
}

// csvlist listing `file`, which holds `csv`.
tool_case csvlist_case(const std::string& name, const std::string& file, const std::string& csv)
{
    tool_case tool;
    tool.name = name;
    tool.program = CSVLIST_PATH;
    tool.args = {file};
    tool.inputs = {{file, csv}};
    tool.clean_output = model::listing(csv);
    tool.write_message = "cannot write standard output\r\n";
    tool.read_message = [file](std::size_t) { return "cannot read " + file + "\r\n"; };
    tool.output_after_read_error = [csv](std::size_t, std::size_t read) {
        return model::listing(whole_lines(csv, read));
    };
    return tool;
}

TEST(FaultInjection, CsvlistMeetsEveryFaultOfItsDataFilesAsPromised)
{
    const scratch_dir dir;
    const std::string csv = model::conversion(several_blocks_of_1_4());
    ASSERT_GT(csv.size(), three_blocks);
    check_every_fault(csvlist_case("csvlist", dir.write("items.csv", csv), csv));
}

// A line kept whole for lack of its nine commas, then cut short by a read
// error, is not listed.
TEST(FaultInjection, CsvlistListsNoLineCutShortByAReadError)
{
    const scratch_dir dir;
    const std::string csv = std::string(11, '\n') + "a,1";
    auto tool = csvlist_case("csvlist, a short file", dir.write("short.csv", csv), csv);
    tool.streams_long_lines = false;
    check_every_fault(tool);
}

TEST(FaultInjection, LbllistMeetsEveryFaultOfItsDataFilesAsPromised)
{
    const scratch_dir dir;
    const std::string head(120, 'h');
    struct labelled {
        std::string path;
        std::string label;
    };
    std::vector<labelled> files = {
        {dir.write("big.lbl", head + "BIG LABEL" + std::string(three_blocks, '\0')), "BIG LABEL"},
        {dir.write("full.lbl", head + std::string(33, 'F') + std::string(47, 'x')), std::string(33, 'F')},
        {dir.write("short.lbl", head + "0123456789"), "0123456789"},
        {dir.write("tiny.lbl", std::string(50, 't')), ""},
    };
    tool_case tool;
    tool.name = "lbllist";
    tool.program = LBLLIST_PATH;
    for (const auto& file : files)
        tool.inputs[file.path] = read_file(file.path);
    // The big file again under long names, so that the listing takes more
    // than one write.
    std::string long_name = dir.path("").string();
    while (long_name.size() < 4000)
        long_name += "./";
    for (int i = 0; i < 36; ++i)
        files.push_back({long_name + "big.lbl", "BIG LABEL"});
    auto listing = [files](std::optional<std::size_t> unread) {
        std::string lines;
        for (std::size_t i = 0; i < files.size(); ++i)
            lines += files[i].path + "\t" + (unread == i ? "" : files[i].label) + "\r\n";
        return lines;
    };
    for (const auto& file : files)
        tool.args.push_back(file.path);
    tool.clean_output = listing(std::nullopt);
    ASSERT_GT(tool.clean_output.size(), sys::block_size);
    tool.write_message = "cannot write standard output\r\n";
    tool.read_error_status = 0;
    tool.read_message = [](std::size_t) { return std::string(); };
    tool.output_after_read_error = [listing](std::size_t argument, std::size_t) { return listing(argument); };
    check_every_fault(tool);
}

// A failed close of standard output is an error, but for EBADF when
// nothing was written: then standard output was never open.
TEST(FaultInjection, LbllistTakesABadDescriptorAtCloseAsNothingLostOnlyWhenNothingWasWritten)
{
    if (strace.empty() || setarch.empty())
        GTEST_SKIP() << "strace or setarch is not installed";
    struct close_case {
        const char* name;
        std::vector<std::string> args;
        const char* error;
        int status;
        std::string err;
    };
    const std::vector<close_case> cases = {
        {"nothing written, EBADF", {}, "EBADF", 0, ""},
        {"nothing written, EIO", {}, "EIO", 1, "cannot write standard output\r\n"},
        {"a line written, EBADF", {"/dev/null"}, "EBADF", 1, "cannot write standard output\r\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        tool_case tool;
        tool.program = LBLLIST_PATH;
        tool.args = row.args;
        const auto clean = run_traced(tool, std::nullopt);
        const auto close = std::find_if(clean.calls.begin(), clean.calls.end(),
                                        [](const auto& call) { return call.call == "close" && call.file == "output"; });
        ASSERT_NE(close, clean.calls.end());
        const auto closes_before =
            std::count_if(clean.calls.begin(), close, [](const auto& call) { return call.call == "close"; });

        const scratch_dir dir;
        const auto trace = dir.path("trace").string();
        auto args = strace_command(trace, "close");
        args.insert(args.end(), {"-e", "inject=close:error=" + std::string(row.error) + ":when=" +
                                           std::to_string(closes_before + 1), tool.program});
        args.insert(args.end(), row.args.begin(), row.args.end());
        const auto result = test::run_program(setarch, args);
        const auto calls = parse_trace(read_file(trace), "");
        const auto injected = std::find_if(calls.begin(), calls.end(), [](const auto& call) { return call.injected; });
        ASSERT_NE(injected, calls.end());
        EXPECT_EQ(injected->fd, 1);
        EXPECT_EQ(result.status, row.status);
        EXPECT_TRUE(test::same_bytes(row.err, result.err));
    }
}

// Once a write of the listing has failed, the rest of it would be lost:
// lbllist opens no file after it.  Its writer holds a block of output
// before it writes, so the listing is made several blocks long.
TEST(FaultInjection, LbllistOpensNoFileAfterItsFirstFailedWrite)
{
    if (strace.empty() || setarch.empty())
        GTEST_SKIP() << "strace or setarch is not installed";
    const scratch_dir dir;
    const auto labelled = dir.write("labelled.lbl", std::string(120, 'h') + "LABEL");
    std::string long_name = dir.path("").string();
    while (long_name.size() < 4000)
        long_name += "./";
    const std::vector<std::string> names(3 * sys::block_size / long_name.size(), long_name + "labelled.lbl");
    const auto trace = dir.path("trace").string();
    auto args = strace_command(trace, "openat,write");
    args.push_back(LBLLIST_PATH);
    args.insert(args.end(), names.begin(), names.end());
    const auto result = test::run_program(setarch, args, "/dev/full");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(test::same_bytes("cannot write standard output\r\n", result.err));

    const auto calls = parse_trace(read_file(trace), "/dev/full");
    const auto opens_labelled = [&](const traced_call& call) { return call.call == "openat" && call.file == labelled; };
    const auto failed = std::find_if(calls.begin(), calls.end(), [](const traced_call& call) {
        return call.call == "write" && call.file == "output" && call.result < 0;
    });
    ASSERT_NE(failed, calls.end()) << "no write of the listing failed";
    EXPECT_GT(std::count_if(calls.begin(), failed, opens_labelled), 0);
    EXPECT_EQ(std::count_if(failed, calls.end(), opens_labelled), 0) << "files opened after the failed write";
}

// A write that gives 0 for a count that is not 0 wrote nothing, and made
// again it would give 0 again: the output is lost, as on a full disk, and
// the run ends rather than writing for ever.
TEST(AWriteOfNoBytes, FailsTheRunInsteadOfBeingMadeAgainForever)
{
    if (env.empty())
        GTEST_SKIP() << "env is not installed";
    const scratch_dir dir;
    const auto output = dir.path("output").string();
    const auto err = dir.path("err").string();
    const std::string cannot_write = "cannot write standard output\r\n";
    struct no_bytes_case {
        const char* name;
        std::string program;
        std::vector<std::string> args; // "OUTPUT" stands for the run's output
        std::string message;
    };
    const std::vector<no_bytes_case> cases = {
        {"vaskel", VASKEL_PATH, {SOURCE_DIR "/examples/todo.txt", "OUTPUT"}, "Can't write newfile"},
        {"csvlist", CSVLIST_PATH, {SOURCE_DIR "/tests/data/todo.csv"}, cannot_write},
        {"lbllist", LBLLIST_PATH, {SOURCE_DIR "/examples/disk.lbl"}, cannot_write},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(output);
        const bool to_standard_output = std::find(row.args.begin(), row.args.end(), "OUTPUT") == row.args.end();
        std::vector<std::string> args = {"LD_PRELOAD=" SHORT_IO_SHIM_PATH, "TODO_SHORT_IO=write 1 none " + output,
                                         row.program};
        for (const auto& arg : row.args)
            args.push_back(arg == "OUTPUT" ? output : arg);
        const auto standard_output = to_standard_output ? test::child_stream::file(output, O_WRONLY | O_CREAT | O_TRUNC)
                                                        : test::child_stream::file("/dev/null", O_WRONLY);
        test::child_process tool(env, args,
                                 {test::child_stream::file("/dev/null", O_RDONLY), standard_output,
                                  test::child_stream::file(err, O_WRONLY | O_CREAT | O_TRUNC)});
        EXPECT_EQ(tool.wait(std::chrono::seconds(20)), std::optional<int>(1));
        EXPECT_TRUE(test::same_bytes(row.message, read_file(err)));
        EXPECT_TRUE(test::same_bytes("", read_file(output)));
    }
}

} // namespace
} // namespace todo
