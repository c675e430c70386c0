// The tools where they meet the system: a file that is also standard
// output, device nodes, pipes, FIFOs, terminals and closed standard
// descriptors, each run end to end with a time limit, so that a tool that
// waits forever fails instead of stalling the run.  The rows of a file that
// is also standard output run against the Windows programs too.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "models.hpp"
#include "programs.hpp"

namespace todo {
namespace {

using test::child_process;
using test::child_stream;
using test::pipe_ends;
using namespace std::chrono_literals;

constexpr auto time_limit = 10s;

const std::string todo_txt = SOURCE_DIR "/examples/todo.txt";
const std::string todo_csv = SOURCE_DIR "/tests/data/todo.csv";
const std::string todo_lst = SOURCE_DIR "/tests/data/todo.lst";
const std::string disk_lbl = SOURCE_DIR "/examples/disk.lbl";

child_stream null_input()
{
    return child_stream::file("/dev/null", O_RDONLY);
}
child_stream written_to(const std::string& path)
{
    return child_stream::file(path, O_WRONLY | O_CREAT | O_TRUNC);
}
child_stream no_messages()
{
    return written_to("/dev/null");
}

// A pseudo-terminal whose program side neither echoes nor translates, so
// that what the test types is what the program reads, and what the program
// writes is what the test reads.
class pseudo_terminal {
public:
    pseudo_terminal()
    {
        keyboard_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (keyboard_ < 0 || ::grantpt(keyboard_) != 0 || ::unlockpt(keyboard_) != 0)
            throw std::runtime_error("cannot open a pseudo-terminal");
        name_ = ::ptsname(keyboard_);
        terminal_ = ::open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios settings{};
        if (terminal_ < 0 || ::tcgetattr(terminal_, &settings) != 0)
            throw std::runtime_error("cannot open the terminal side of a pseudo-terminal");
        settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
        settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        ::tcsetattr(terminal_, TCSANOW, &settings);
        end_of_file_ = static_cast<char>(settings.c_cc[VEOF]);
    }
    ~pseudo_terminal()
    {
        ::close(terminal_);
        ::close(keyboard_);
    }
    pseudo_terminal(const pseudo_terminal&) = delete;
    pseudo_terminal& operator=(const pseudo_terminal&) = delete;

    const std::string& name() const { return name_; }
    int terminal() const { return terminal_; }
    int keyboard() const { return keyboard_; }
    std::string end_of_file() const { return std::string(1, end_of_file_); }

private:
    int keyboard_ = -1;
    int terminal_ = -1;
    std::string name_;
    char end_of_file_ = '\x04';
};

// What is sent to a running tool and what it must have written back before
// anything more is sent.
struct exchange {
    std::string sent;
    std::string answer;
};

// The lines of a 1.4 file as typed, each with what vaskel writes for it.
const std::vector<exchange> typed_conversion = {
    {"0 Home\n", "a:Home\r\n"},
    {"~\n", "\r\n"},
    {"3 B\nmilk\nbread\neggs\n1-5\nab\n", "d,2,0,milk,bread,eggs,5,1,0,"},
    {"buy milk\n", "buy milk\t"},
    {"~\n", "\r\n"},
};
// The lines of a 1.5 file as typed, each with what csvlist writes for it.
const std::vector<exchange> typed_listing = {
    {"a:Home\n", "\r\nA:Home\r\n"},
    {"b:Work\n", "B:Work\r\n"},
};

// Sends each exchange and checks that its answer comes before the next
// is sent; stops at the first that does not.
::testing::AssertionResult hold_exchanges(int to_tool, int from_tool, const std::vector<exchange>& exchanges)
{
    for (const auto& step : exchanges) {
        if (!test::write_all_to(to_tool, step.sent))
            return ::testing::AssertionFailure() << "cannot send " << step.sent;
        const auto answer = same_bytes(step.answer, test::read_for(from_tool, step.answer.size(), time_limit));
        if (!answer)
            return ::testing::AssertionFailure() << "after sending " << step.sent << ": " << answer.message();
    }
    return ::testing::AssertionSuccess();
}

TEST(Terminal, EndsTheDataAtTheFirstEndOfFileTyped)
{
    struct terminal_case {
        const char* name;
        std::string program;
        bool by_name; // the terminal named as both files, else /dev/stdin on standard input and output
        std::vector<exchange> exchanges;
    };
    const std::vector<terminal_case> cases = {
        {"csvlist /dev/stdin", csvlist, false, typed_listing},
        {"vaskel TERMINAL TERMINAL", vaskel, true, typed_conversion},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const pseudo_terminal terminal;
        const auto args = row.by_name ? std::vector<std::string>{terminal.name(), terminal.name()}
                                      : std::vector<std::string>{"/dev/stdin"};
        const auto tty = child_stream::from(terminal.terminal());
        child_process tool(row.program, args, {row.by_name ? null_input() : tty, tty, tty});
        ASSERT_TRUE(hold_exchanges(terminal.keyboard(), terminal.keyboard(), row.exchanges));
        ASSERT_TRUE(test::write_all_to(terminal.keyboard(), terminal.end_of_file()));
        EXPECT_EQ(tool.wait(time_limit), std::optional<int>(0)) << "one end of file typed";
        EXPECT_TRUE(same_bytes("", test::read_for(terminal.keyboard(), 1, 100ms)));
    }
}

// What `file` holds once it holds `bytes`, or after `limit` has passed.
std::string once_it_holds(const std::string& file, const std::string& bytes, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string held = read_file(file);
    while (held != bytes && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(20ms);
        held = read_file(file);
    }
    return held;
}

// Whether the terminal `fd` leaves its line mode within `limit`, as Wine's
// console sets it when it takes the terminal.
bool taken_out_of_line_mode(int fd, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        termios settings{};
        if (::tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ICANON) == 0)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
}

// Windows ends a console program on Ctrl-C with a status that a batch
// file takes for less than 1; the programs end with status 1 instead, and
// write nothing more.  Wine's console, on a terminal that is the
// program's controlling terminal, turns the Ctrl-C typed into the console's
// event.  What was typed before is worked on and written first, so the
// Ctrl-C comes while the program reads the console, its handler in place.
TEST(ConsoleBreak, EndsAWindowsRunWithStatus1AndNothingMoreWritten)
{
    if (!test::on_windows())
        GTEST_SKIP() << "on Linux a Ctrl-C is the signal SIGINT, which ends the run as a signal";
    const std::string setsid = test::find_program("setsid");
    if (setsid.empty())
        GTEST_SKIP() << "setsid (util-linux) is not installed";
    struct break_case {
        const char* name;
        std::string program;
        bool lists; // onto standard output, else converts into a file
        std::string typed;
        std::string written;
    };
    const std::vector<break_case> cases = {
        {"vaskel CON NEW", vaskel, false, "0 Home\r~\r", "a:Home\r\n\r\n"},
        {"csvlist CON", csvlist, true, "a:Home\r", "\r\nA:Home\r\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        const pseudo_terminal terminal;
        const auto output = dir.path("output").string();
        const auto err = dir.path("err").string();
        std::vector<std::string> words = {"--ctty"};
        const auto program = test::command_of(row.program);
        words.insert(words.end(), program.begin(), program.end());
        words.push_back("CON");
        if (!row.lists)
            words.push_back(output);
        const auto tty = child_stream::from(terminal.terminal());
        child_process tool(setsid, words, {tty, row.lists ? written_to(output) : tty, written_to(err)});
        // Typed before, a line would be cut into the terminal's lines,
        // which Wine's console does not read as lines ended.
        ASSERT_TRUE(taken_out_of_line_mode(terminal.terminal(), 30s)) << "Wine's console did not take the terminal";
        ASSERT_TRUE(test::write_all_to(terminal.keyboard(), row.typed));
        ASSERT_TRUE(same_bytes(row.written, once_it_holds(output, row.written, 30s))) << read_file(err);
        ASSERT_TRUE(test::write_all_to(terminal.keyboard(), "\x03"));
        EXPECT_EQ(tool.wait(time_limit), std::optional<int>(1));
        EXPECT_TRUE(same_bytes("", read_file(err)));
        EXPECT_TRUE(same_bytes(row.written, read_file(output)));
    }
}

TEST(Pipe, IsWorkedOnAsItsDataComes)
{
    struct pipe_case {
        const char* name;
        std::string program;
        std::vector<std::string> args;
        std::vector<exchange> exchanges;
    };
    const std::vector<pipe_case> cases = {
        {"csvlist /dev/stdin", csvlist, {"/dev/stdin"}, typed_listing},
        {"vaskel /dev/stdin /dev/stdout", vaskel, {"/dev/stdin", "/dev/stdout"}, typed_conversion},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        pipe_ends input;
        pipe_ends output;
        child_process tool(row.program, row.args,
                           {child_stream::from(input.reading), child_stream::from(output.writing), no_messages()});
        input.close_reading();
        output.close_writing();
        ASSERT_TRUE(hold_exchanges(input.writing, output.reading, row.exchanges));
        input.close_writing();
        EXPECT_EQ(tool.wait(time_limit), std::optional<int>(0));
        EXPECT_TRUE(same_bytes("", test::read_for(output.reading, 1, time_limit)));
    }
}

// Where the tools write into a pipe, they let it hold 1 MiB, so that they
// wait for its reader less often; where the system refuses, nothing else
// changes.
constexpr int widened_pipe_size = 1 << 20;

bool system_lets_pipes_hold(int size)
{
    std::ifstream limit("/proc/sys/fs/pipe-max-size");
    int most = 0;
    return static_cast<bool>(limit >> most) && most >= size;
}

struct pipe_output_case {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    std::string expected; // golden file of what the tool writes
};

const std::vector<pipe_output_case> pipe_output_cases = {
    {"csvlist into standard output", csvlist, {todo_csv}, todo_lst},
    {"vaskel into /dev/stdout, created by name", vaskel, {todo_txt, "/dev/stdout"}, todo_csv},
};

// Runs `program` with `args` into a pipe; returns what came through it and
// how much the pipe holds at the end.
std::pair<std::string, int> written_into_a_pipe(const std::string& program, std::vector<std::string> args,
                                                std::size_t expected_size)
{
    pipe_ends output;
    child_process tool(program, args, {null_input(), child_stream::from(output.writing), no_messages()});
    output.close_writing();
    const std::string written = test::read_for(output.reading, expected_size + 1, time_limit);
    EXPECT_EQ(tool.wait(time_limit), std::optional<int>(0));
    return {written, ::fcntl(output.reading, F_GETPIPE_SZ)};
}

TEST(Pipe, ThatTheToolsWriteIntoIsLetHoldAMebibyte)
{
    if (!system_lets_pipes_hold(widened_pipe_size))
        GTEST_SKIP() << "the system lets no pipe hold " << widened_pipe_size << " bytes";
    for (const auto& row : pipe_output_cases) {
        SCOPED_TRACE(row.name);
        const std::string expected = read_file(row.expected);
        const auto [written, size] = written_into_a_pipe(row.program, row.args, expected.size());
        EXPECT_TRUE(same_bytes(expected, written));
        EXPECT_EQ(size, widened_pipe_size);
    }
}

// LeakSanitizer stops the program with ptrace at its end, which cannot be
// done under strace.
std::string without_leak_check()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (options != nullptr ? std::string(options) + ":" : "") + "detect_leaks=0";
}

TEST(Pipe, ThatTheSystemWillNotWidenStillTakesTheWholeOutput)
{
    const std::string strace = test::find_program("strace");
    if (strace.empty())
        GTEST_SKIP() << "strace is not installed";
    for (const auto& row : pipe_output_cases) {
        SCOPED_TRACE(row.name);
        // Every fcntl fails, as where a user's pipes have taken all that
        // the system lets them.
        std::vector<std::string> args = {"-f", "-o", "/dev/null", "-e", "trace=fcntl", "-e",
                                         "inject=fcntl:error=EPERM", "-E", without_leak_check(), row.program};
        args.insert(args.end(), row.args.begin(), row.args.end());
        pipe_ends untouched;
        const int default_size = ::fcntl(untouched.reading, F_GETPIPE_SZ);
        const std::string expected = read_file(row.expected);
        const auto [written, size] = written_into_a_pipe(strace, args, expected.size());
        EXPECT_TRUE(same_bytes(expected, written));
        EXPECT_EQ(size, default_size);
    }
}

// Opens the writing end of a FIFO once a reader has come to it.
int open_fifo_for_writing(const std::string& fifo)
{
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    for (;;) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO || std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(2ms);
    }
}

TEST(Fifo, WithAWriterIsReadByVaskelAndCsvlist)
{
    struct fifo_case {
        const char* name;
        std::string program;
        std::string sent;     // file whose bytes go through the FIFO
        std::string expected; // golden file of what the tool writes
    };
    const std::vector<fifo_case> cases = {
        {"vaskel", vaskel, todo_txt, todo_csv},
        {"csvlist", csvlist, todo_csv, todo_lst},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        const auto fifo = dir.path("fifo").string();
        const auto out = dir.path("out").string();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const bool to_stdout = row.program == csvlist;
        const auto args = to_stdout ? std::vector<std::string>{fifo} : std::vector<std::string>{fifo, out};
        child_process tool(row.program, args, {null_input(), written_to(to_stdout ? out : "/dev/null"), no_messages()});
        const int writer = open_fifo_for_writing(fifo);
        ASSERT_GE(writer, 0) << "the tool opens the FIFO";
        EXPECT_TRUE(test::write_all_to(writer, read_file(row.sent)));
        ::close(writer);
        EXPECT_EQ(tool.wait(time_limit), std::optional<int>(0));
        EXPECT_TRUE(same_bytes(read_file(row.expected), read_file(out)));
    }
}

TEST(Lbllist, ReadsTheLabelThroughAPipe)
{
    struct pipe_label_case {
        const char* name;
        std::string bytes;
        std::string line;
    };
    const std::string head(120, '\n');
    const std::vector<pipe_label_case> cases = {
        {"the bundled label file", read_file(disk_lbl), "/dev/stdin\tWEEKLY PLANS\r\n"},
        {"a field cut short by the end of the data", head + "short", "/dev/stdin\tshort\r\n"},
        {"120 bytes", head, "/dev/stdin\t\r\n"},
        {"less than 120 bytes", "TODO DISK", "/dev/stdin\t\r\n"},
        {"all 33 bytes and more", head + std::string(40, 'L'), "/dev/stdin\t" + std::string(33, 'L') + "\r\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        const auto out = dir.path("out").string();
        pipe_ends input;
        const auto pipe = child_stream::from(input.reading);
        child_process tool(lbllist, {"/dev/stdin"}, {pipe, written_to(out), no_messages()});
        input.close_reading();
        // Sent in two parts with a pause, so that the skip over the first
        // 120 bytes takes more than one read.
        const auto half = row.bytes.size() / 2;
        EXPECT_TRUE(test::write_all_to(input.writing, row.bytes.substr(0, half)));
        std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(test::write_all_to(input.writing, row.bytes.substr(half)));
        input.close_writing();
        EXPECT_EQ(tool.wait(time_limit), std::optional<int>(0));
        EXPECT_TRUE(same_bytes(row.line, read_file(out)));
    }
}

TEST(Lbllist, ShowsAnEmptyLabelForAFifoWithoutAWriterAndForATerminal)
{
    const scratch_dir dir;
    const auto fifo = dir.path("fifo").string();
    const auto out = dir.path("out").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pseudo_terminal terminal;
    child_process tool(lbllist, {fifo, terminal.name(), disk_lbl}, {null_input(), written_to(out), no_messages()});
    EXPECT_EQ(tool.wait(time_limit), std::optional<int>(0));
    EXPECT_TRUE(same_bytes(fifo + "\t\r\n" + terminal.name() + "\t\r\n" + disk_lbl + "\tWEEKLY PLANS\r\n",
                           read_file(out)));
}

// A 1.5 file of more than one read block.
std::string big_item_file()
{
    std::string csv = read_file(todo_csv);
    while (csv.size() < 300 * 1024)
        csv += "c,5,0,text one,text two,text three,1,1,0,a note\t\r\n";
    return csv;
}

// Starts csvlist as the end-to-end tables do, so that the program of
// another build can stand in: the Windows one, whose standard output under
// Wine is a handle that Wine makes of a Linux descriptor.
child_process start_csvlist(const std::vector<std::string>& args, const std::array<child_stream, 3>& streams,
                            std::size_t max_file_size = 0)
{
    auto words = test::command_of(csvlist);
    const std::string program = words.front();
    words.erase(words.begin());
    words.insert(words.end(), args.begin(), args.end());
    return child_process(program, words, streams, max_file_size);
}

TEST(SelfOutput, CsvlistRefusesToListIntoItsOwnInput)
{
    struct self_output_case {
        const char* name;
        int flags; // of standard output, opened on the input
        bool through_link;
        bool emptied;
    };
    const std::vector<self_output_case> cases = {
        {"appended to (>>)", O_WRONLY | O_APPEND, false, false},
        {"opened for reading and writing (1<>)", O_RDWR, false, false},
        {"appended to through a hard link", O_WRONLY | O_APPEND, true, false},
        {"emptied first (>)", O_WRONLY | O_TRUNC, false, true},
    };
    const std::string csv = big_item_file();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        const auto input = dir.write("items.csv", csv);
        auto output = input;
        if (row.through_link) {
            output = dir.path("link.csv").string();
            std::filesystem::create_hard_link(input, output);
        }
        const auto err = dir.path("err").string();
        const auto tool_output = child_stream::file(output, row.flags);
        auto tool = start_csvlist({input}, {null_input(), tool_output, written_to(err)}, 2 * csv.size());
        EXPECT_EQ(tool.wait(time_limit), std::optional<int>(1));
        EXPECT_TRUE(same_bytes("cannot list " + input + ": it is standard output\r\n", read_file(err)));
        EXPECT_TRUE(same_bytes(row.emptied ? "" : csv, read_file(input)));
    }
}

TEST(SelfOutput, CsvlistListsAStreamIntoTheSameStream)
{
    const scratch_dir dir;
    const auto err = dir.path("err").string();
    const auto null_output = child_stream::file("/dev/null", O_WRONLY);
    auto tool = start_csvlist({test::null_device()}, {null_input(), null_output, written_to(err)});
    EXPECT_EQ(tool.wait(time_limit), std::optional<int>(0));
    EXPECT_TRUE(same_bytes("", read_file(err)));
}

// Each fresh tmpfs gives its first file node 2, so two of them make two
// files of one node number on two volumes, which Wine cannot tell apart
// by volume.  The test makes them in a user, mount and process namespace
// of its own, where it can, in the folder named ($3).  Wine opens files
// in its server, which must see the mounts: there no folder is named,
// and a tmpfs over /tmp gives Wine a server of its own and the volumes a
// place, and the namespace's end ends that server.  The script exits 77
// where the files cannot be made.
const std::string on_two_volumes = R"script(
how=$1
before=$2
volumes=$3
shift 3
if [ -z "$volumes" ]; then
    mount -t tmpfs tmpfs /tmp || exit 77
    volumes=/tmp
fi
mkdir "$volumes/a" "$volumes/b" && mount -t tmpfs tmpfs "$volumes/a" && mount -t tmpfs tmpfs "$volumes/b" || exit 77
in=$volumes/a/in
out=$volumes/b/out
cat > "$in" && printf %s "$before" > "$out" || exit 77
[ "$(stat -c %i "$in")" = "$(stat -c %i "$out")" ] || { echo the two files have two node numbers >&2; exit 77; }
case $how in
list) "$@" "$in" > "$out" ;;
append) "$@" "$in" >> "$out" ;;
convert) "$@" "$in" "$out" ;;
esac
status=$?
cat "$out"
exit $status
)script";

TEST(SelfOutput, AnotherFileOfTheSameNodeOnAnotherVolumeIsWrittenTo)
{
    const std::string unshare = test::find_program("unshare");
    if (unshare.empty())
        GTEST_SKIP() << "unshare (util-linux) is not installed";
    const std::vector<std::string> namespace_of_its_own = {"--user", "--map-root-user", "--mount", "--pid",
                                                           "--fork", "--kill-child", "--mount-proc"};
    {
        auto words = namespace_of_its_own;
        words.insert(words.end(), {"sh", "-c", "mount -t tmpfs tmpfs /tmp"});
        child_process probe(unshare, words, {null_input(), no_messages(), no_messages()});
        if (probe.wait(time_limit) != std::optional<int>(0))
            GTEST_SKIP() << "no user and mount namespace can be made here";
    }
    struct two_volume_case {
        const char* name;
        std::string program;
        const char* how;
        std::string input_file;
        std::string output_before;
        std::string output;
    };
    const std::string csv = read_file(todo_csv);
    const std::string listing = read_file(todo_lst);
    const std::vector<two_volume_case> cases = {
        {"csvlist A > B", csvlist, "list", todo_csv, "before\r\n", listing},
        {"csvlist A >> B", csvlist, "append", todo_csv, "before\r\n", "before\r\n" + listing},
        {"vaskel A B", vaskel, "convert", todo_txt, "before\r\n", csv},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        const auto out = dir.path("out").string();
        const auto err = dir.path("err").string();
        auto words = namespace_of_its_own;
        const auto program = test::command_of(row.program);
        // A tmpfs over /tmp would hide programs built under it from Wine.
        const char* prefix = std::getenv("WINEPREFIX");
        if (test::on_windows() && (program.back().rfind("/tmp/", 0) == 0 || (prefix != nullptr && std::string(prefix).rfind("/tmp/", 0) == 0)))
            GTEST_SKIP() << "the programs or Wine's prefix lie under /tmp, which the namespace's /tmp would hide";
        std::string volumes;
        if (!test::on_windows()) {
            volumes = dir.path("volumes").string();
            std::filesystem::create_directory(volumes);
        }
        words.insert(words.end(), {"sh", "-c", on_two_volumes, "sh", row.how, row.output_before, volumes});
        words.insert(words.end(), program.begin(), program.end());
        child_process run(unshare, words,
                          {child_stream::file(row.input_file, O_RDONLY), written_to(out), written_to(err)});
        const auto status = run.wait(60s);
        if (status == std::optional<int>(77))
            GTEST_SKIP() << read_file(err);
        EXPECT_EQ(status, std::optional<int>(0));
        EXPECT_TRUE(same_bytes("", read_file(err)));
        EXPECT_TRUE(same_bytes(row.output, read_file(out)));
    }
}

// Both ends of one pipe, and a FIFO opened twice by name, hand back what is
// written into them: a tool given one as input and output would read its
// own output forever, so each is refused before anything is read.
TEST(SelfOutput, OnePipeIsNeverBothInputAndOutput)
{
    const std::string old_data = read_file(todo_txt);
    const std::string csv = read_file(todo_csv);
    {
        SCOPED_TRACE("cat todo.txt | vaskel /dev/stdin /dev/stdin");
        const scratch_dir dir;
        const auto err = dir.path("err").string();
        pipe_ends input;
        ASSERT_TRUE(test::write_all_to(input.writing, old_data));
        input.close_writing();
        child_process tool(vaskel, {"/dev/stdin", "/dev/stdin"},
                           {child_stream::from(input.reading), no_messages(), written_to(err)});
        EXPECT_EQ(tool.wait(time_limit), std::optional<int>(1));
        EXPECT_TRUE(same_bytes("Can't open newfile: same file as oldfile", read_file(err)));
        EXPECT_TRUE(same_bytes(old_data, test::read_for(input.reading, 2 * old_data.size(), 100ms)));
    }
    {
        SCOPED_TRACE("cat todo.txt > fifo & vaskel fifo fifo");
        const scratch_dir dir;
        const auto fifo = dir.path("fifo").string();
        const auto err = dir.path("err").string();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        child_process tool(vaskel, {fifo, fifo}, {null_input(), no_messages(), written_to(err)});
        const int writer = open_fifo_for_writing(fifo);
        ASSERT_GE(writer, 0) << "vaskel opens the FIFO";
        test::write_all_to(writer, old_data);
        ::close(writer);
        EXPECT_EQ(tool.wait(time_limit), std::optional<int>(1));
        EXPECT_TRUE(same_bytes("Can't open newfile: same file as oldfile", read_file(err)));
    }
    {
        SCOPED_TRACE("cat todo.csv | csvlist /dev/stdin > /dev/stdin");
        const scratch_dir dir;
        const auto err = dir.path("err").string();
        pipe_ends pipe;
        ASSERT_TRUE(test::write_all_to(pipe.writing, csv));
        child_process tool(csvlist, {"/dev/stdin"},
                           {child_stream::from(pipe.reading), child_stream::from(pipe.writing), written_to(err)});
        EXPECT_EQ(tool.wait(time_limit), std::optional<int>(1));
        EXPECT_TRUE(same_bytes("cannot list /dev/stdin: it is standard output\r\n", read_file(err)));
        pipe.close_writing();
        EXPECT_TRUE(same_bytes(csv, test::read_for(pipe.reading, 2 * csv.size(), 100ms)));
    }
}

// A listing that cannot be written ends the run, however much input is
// still to come.
TEST(SelfOutput, CsvlistStopsReadingWhenItsOutputFails)
{
    const scratch_dir dir;
    const auto err = dir.path("err").string();
    pipe_ends input;
    child_process tool(csvlist, {"/dev/stdin"},
                       {child_stream::from(input.reading), written_to("/dev/full"), written_to(err)});
    input.close_reading();
    std::thread endless_input([&] {
        std::string lines;
        while (lines.size() < 64 * 1024)
            lines += "a,1,0,t,u,v,1,1,0,\n";
        while (test::write_all_to(input.writing, lines)) {
        }
    });
    const auto status = tool.wait(time_limit);
    input.close_writing();
    endless_input.join();
    EXPECT_EQ(status, std::optional<int>(1));
    EXPECT_TRUE(same_bytes("cannot write standard output\r\n", read_file(err)));
}

// Past the file-size limit a write fails, as on a full disk, rather than
// ending the tool without a word.
TEST(FileSizeLimit, IsReportedAsAFailedWrite)
{
    const scratch_dir dir;
    std::string old_data = "0 Home\r\n~\r\n";
    for (int i = 0; i < 100; ++i)
        old_data += "3 B\r\nmilk\r\nbread\r\neggs\r\n1 7\r\nab\r\nbuy milk\r\n~\r\n";
    const auto old_file = dir.write("old.txt", old_data);
    const std::string csv = big_item_file();
    const auto csv_file = dir.write("items.csv", csv);
    const auto label_file = dir.write("label", std::string(120, 'x') + "LABEL");
    const std::vector<std::string> many_labels(200, label_file);
    constexpr std::size_t limit = 1000;
    struct limited_case {
        const char* name;
        std::string program;
        std::vector<std::string> args; // "OUTPUT" stands for vaskel's new file
        std::string err;
        std::string clean_output;
    };
    std::string labels;
    for (const auto& name : many_labels)
        labels += name + "\tLABEL\r\n";
    const std::vector<limited_case> cases = {
        {"vaskel", vaskel, {old_file, "OUTPUT"}, "Can't write newfile", model::conversion(old_data)},
        {"csvlist", csvlist, {csv_file}, "cannot write standard output\r\n", model::listing(csv)},
        {"lbllist", lbllist, many_labels, "cannot write standard output\r\n", labels},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_GT(row.clean_output.size(), limit);
        const auto output = dir.path("output").string();
        const auto err = dir.path("err").string();
        auto args = row.args;
        const bool to_new_file = std::find(args.begin(), args.end(), "OUTPUT") != args.end();
        std::replace(args.begin(), args.end(), std::string("OUTPUT"), output);
        test::write_file(output, "");
        child_process tool(row.program, args,
                           {null_input(), written_to(to_new_file ? "/dev/null" : output), written_to(err)}, limit);
        EXPECT_EQ(tool.wait(time_limit), std::optional<int>(1));
        EXPECT_TRUE(same_bytes(row.err, read_file(err)));
        EXPECT_TRUE(same_bytes(row.clean_output.substr(0, limit), read_file(output)));
    }
}

// A loop device over an image file, detached again at the end.
class loop_device {
public:
    explicit loop_device(const std::string& image) : losetup_(test::find_program("losetup"))
    {
        if (losetup_.empty()) {
            why_not_ = "losetup is not installed";
            return;
        }
        const auto result = test::run_program(losetup_, {"--find", "--show", image});
        if (result.status != 0 || result.out.empty()) {
            why_not_ = "losetup is not allowed here: " + result.err;
            return;
        }
        name_ = result.out.substr(0, result.out.find('\n'));
    }
    ~loop_device()
    {
        if (!name_.empty())
            test::run_program(losetup_, {"--detach", name_});
    }
    loop_device(const loop_device&) = delete;
    loop_device& operator=(const loop_device&) = delete;

    const std::string& name() const { return name_; }
    const std::string& why_not() const { return why_not_; }

private:
    std::string losetup_;
    std::string name_;
    std::string why_not_;
};

TEST(Devices, ABlockDeviceIsNeverBothInputAndOutput)
{
    const scratch_dir dir;
    std::string list = read_file(todo_txt);
    list.resize(64 * 1024, '\x1a');
    const auto image = dir.write("list.img", list);
    const loop_device device(image);
    if (device.name().empty())
        GTEST_SKIP() << device.why_not();
    struct stat status {};
    ASSERT_EQ(::stat(device.name().c_str(), &status), 0);
    const auto alias = dir.path("alias").string();
    ASSERT_EQ(::mknod(alias.c_str(), S_IFBLK | 0600, status.st_rdev), 0);

    const auto err = dir.path("err").string();
    for (const auto& new_name : {device.name(), alias}) {
        SCOPED_TRACE("vaskel " + device.name() + " " + new_name);
        child_process tool(vaskel, {device.name(), new_name}, {null_input(), written_to("/dev/null"), written_to(err)});
        EXPECT_EQ(tool.wait(time_limit), std::optional<int>(1));
        EXPECT_TRUE(same_bytes("Can't open newfile: same file as oldfile", read_file(err)));
    }
    {
        SCOPED_TRACE("csvlist " + device.name() + " 1<>" + device.name());
        const auto device_output = child_stream::file(device.name(), O_RDWR);
        child_process tool(csvlist, {device.name()}, {null_input(), device_output, written_to(err)});
        EXPECT_EQ(tool.wait(time_limit), std::optional<int>(1));
        EXPECT_TRUE(same_bytes("cannot list " + device.name() + ": it is standard output\r\n", read_file(err)));
    }
    EXPECT_TRUE(same_bytes(list, read_file(image)));
}

TEST(Devices, ACharacterDeviceMayBeBothOldAndNew)
{
    const scratch_dir dir;
    const auto err = dir.path("err").string();
    child_process tool(vaskel, {"/dev/null", "/dev/null"}, {null_input(), written_to("/dev/null"), written_to(err)});
    EXPECT_EQ(tool.wait(time_limit), std::optional<int>(0));
    EXPECT_TRUE(same_bytes("", read_file(err)));
}

TEST(ClosedDescriptors, NeverReceiveADataFileOrAMessage)
{
    const scratch_dir dir;
    const auto folder = dir.path("").string();
    const auto new_csv = dir.path("new.csv").string();
    const auto label_file = dir.write("label", std::string(120, 'x') + "LABEL");
    struct closed_case {
        const char* name;
        std::string program;
        std::vector<std::string> args;
        std::vector<int> closed;
        int status;
        std::string out; // when standard output is open
        std::string err; // when standard error is open
        std::string new_file;
    };
    const std::vector<closed_case> cases = {
        {"lbllist >&- with nothing to list", lbllist, {}, {1}, 0, "", "", ""},
        {"lbllist FILE >&-", lbllist, {label_file}, {1}, 1, "", "cannot write standard output\r\n", ""},
        {"lbllist FILE 2>&-", lbllist, {label_file}, {2}, 0, label_file + "\tLABEL\r\n", "", ""},
        {"csvlist FILE >&-", csvlist, {todo_csv}, {1}, 1, "", "cannot write standard output\r\n", ""},
        {"csvlist FILE <&-", csvlist, {todo_csv}, {0}, 0, read_file(todo_lst), "", ""},
        {"vaskel FOLDER NEW >&- 2>&-", vaskel, {folder, new_csv}, {1, 2}, 1, "", "", ""},
        {"vaskel OLD NEW <&- >&- 2>&-", vaskel, {todo_txt, new_csv}, {0, 1, 2}, 0, "", "", read_file(todo_csv)},
    };
    const auto out = dir.path("out").string();
    const auto err = dir.path("err").string();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(new_csv);
        std::array<child_stream, 3> streams{null_input(), written_to(out), written_to(err)};
        for (const int fd : row.closed)
            streams[static_cast<std::size_t>(fd)] = child_stream::closed();
        test::write_file(out, "");
        test::write_file(err, "");
        child_process tool(row.program, row.args, streams);
        EXPECT_EQ(tool.wait(time_limit), std::optional<int>(row.status));
        EXPECT_TRUE(same_bytes(row.out, read_file(out)));
        EXPECT_TRUE(same_bytes(row.err, read_file(err)));
        if (row.program == vaskel) {
            EXPECT_TRUE(same_bytes(row.new_file, read_file(new_csv)));
        }
    }
}

} // namespace
} // namespace todo
