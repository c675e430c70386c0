// todo_benchmark: times cat, the stages of the tools' work (stream_stage),
// vaskel, csvlist and (where installed) unix2dos on generated files,
// interleaved, and prints median wall time, MB/s, the median and the
// spread of the ratios to the cat of the same input run in the same round,
// the same against the bare read/write loop, and the peak resident memory.
// First it times each program on a 4 KB input, as most runs are, where the
// cost of starting a run is most of it, in many more rounds.
//
//   todo_benchmark [--sizes MB,MB,...] [--runs N] [--small-runs N] [--dir DIR]
//
// Anything else prints the usage and exits 2, before any input is made.
//
// Each command is started through peak_memory, cat included, so that all
// of them pay the same for being started and measured.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/generate.hpp"
#include "common/files.hpp"

namespace {

namespace fs = std::filesystem;

struct command {
    std::string name;
    std::vector<std::string> argv; // "IN" and "OUT" stand for the files
    bool output_to_stdout;
    bool reads_csv;
};

struct measurement {
    std::vector<double> seconds;
    long peak_kib = 0;
};

std::string find_program(const std::string& name)
{
    std::istringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string dir; std::getline(path, dir, ':');) {
        const fs::path candidate = fs::path(dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

// Runs one command and returns its wall time; its peak memory goes to
// `peak`.  The command writes a new file: the output of the run before is
// removed before the clock starts, so that no run pays for emptying it.
double run(const std::string& peak_memory, const command& cmd, const std::string& in, const std::string& out,
           const std::string& report, long& peak)
{
    std::vector<std::string> args = {peak_memory, report};
    for (const auto& arg : cmd.argv)
        args.push_back(arg == "IN" ? in : arg == "OUT" ? out : arg);
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    fs::remove(out);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (cmd.output_to_stdout) {
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
        }
        if (cmd.argv[0].find("unix2dos") != std::string::npos) {
            const int fd = ::open(in.c_str(), O_RDONLY);
            ::dup2(fd, 0);
        }
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "todo_benchmark: %s failed\n", cmd.name.c_str());
        std::exit(EXIT_FAILURE);
    }
    std::ifstream(report) >> peak;
    return elapsed.count();
}

void generate(const std::string& name, std::uint64_t size, bool as_csv)
{
    todo::descriptor file(todo::sys::create_for_writing(name.c_str()));
    todo::text_writer out(file.get());
    todo::bench::generate_todo_file(size, 42, as_csv, out);
    out.flush();
    if (!todo::close_output(file)) {
        std::fprintf(stderr, "todo_benchmark: cannot write %s\n", name.c_str());
        std::exit(EXIT_FAILURE);
    }
}

// The size of the small inputs, as most of the tools' files are.
constexpr std::uint64_t small_size = 4000;

struct options {
    std::vector<std::uint64_t> sizes_mb = {1, 16, 256};
    int runs = 11;
    int small_runs = 60;
    std::string dir = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
};

[[noreturn]] void usage()
{
    std::fputs("usage: todo_benchmark [--sizes MB,MB,...] [--runs N] [--small-runs N] [--dir DIR]\n", stderr);
    std::exit(2);
}

// A whole number from 1 to `limit` in decimal digits, or the usage.
std::uint64_t positive_number(std::string_view text, std::uint64_t limit)
{
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value == 0 || value > limit)
        usage();
    return value;
}

options parse_options(int argc, char* argv[])
{
    options result;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 == argc)
            usage();
        const std::string_view option = argv[i];
        std::string_view value = argv[i + 1];
        if (option == "--sizes") {
            constexpr std::uint64_t largest_mb = std::numeric_limits<std::uint64_t>::max() / 1000 / 1000;
            result.sizes_mb.clear();
            for (std::size_t comma; (comma = value.find(',')) != std::string_view::npos;) {
                result.sizes_mb.push_back(positive_number(value.substr(0, comma), largest_mb));
                value.remove_prefix(comma + 1);
            }
            result.sizes_mb.push_back(positive_number(value, largest_mb));
        } else if (option == "--runs") {
            result.runs = static_cast<int>(positive_number(value, std::numeric_limits<int>::max()));
        } else if (option == "--small-runs") {
            result.small_runs = static_cast<int>(positive_number(value, std::numeric_limits<int>::max()));
        } else if (option == "--dir" && !value.empty()) {
            result.dir = value;
        } else {
            usage();
        }
    }
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The files that the commands read, and those that their runs use.
struct inputs {
    std::string txt;
    std::string csv;
    std::string out;
    std::string report;
};

// Runs each command `runs` times after a warm-up, interleaved, and prints
// a row for each, labelled `size`.
void measure(const std::string& peak_memory, const std::vector<command>& commands, const inputs& files, int runs,
             const char* size)
{
    std::map<std::string, measurement> results;
    for (int round = 0; round <= runs; ++round) {
        for (const auto& cmd : commands) {
            long peak = 0;
            const double seconds =
                run(peak_memory, cmd, cmd.reads_csv ? files.csv : files.txt, files.out, files.report, peak);
            if (round == 0)
                continue;
            auto& result = results[cmd.name];
            result.seconds.push_back(seconds);
            result.peak_kib = std::max(result.peak_kib, peak);
        }
    }
    for (const auto& cmd : commands) {
        const auto& times = results[cmd.name].seconds;
        // The median and the spread of the ratios to the runs of `base` in
        // the same rounds.
        const auto paired = [&](const std::string& base) {
            const auto& base_times = results[base].seconds;
            std::vector<double> ratios;
            for (std::size_t round = 0; round < times.size(); ++round)
                ratios.push_back(times[round] / base_times[round]);
            const auto [least, most] = std::minmax_element(ratios.begin(), ratios.end());
            char text[64];
            std::snprintf(text, sizeof text, "%.2f | %.2f-%.2f", median(ratios), *least, *most);
            return std::string(text);
        };
        const char* const file = cmd.reads_csv ? "1.5 file" : "1.4 file";
        const double seconds = median(times);
        const double mb = static_cast<double>(fs::file_size(cmd.reads_csv ? files.csv : files.txt)) / 1e6;
        std::printf("| %s | %s | %.4f | %.0f | %s | %s | %ld |\n", size, cmd.name.c_str(), seconds, mb / seconds,
                    paired(std::string("cat (") + file + ")").c_str(),
                    paired(std::string("read/write loop (") + file + ")").c_str(), results[cmd.name].peak_kib);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    const options chosen = parse_options(argc, argv);
    const std::vector<std::uint64_t>& sizes_mb = chosen.sizes_mb;
    const int runs = chosen.runs;
    const std::string& dir = chosen.dir;
    const fs::path self = fs::canonical("/proc/self/exe").parent_path();
    const std::string peak_memory = (self / "peak_memory").string();
    const std::string stream_stage = (self / "stream_stage").string();
    const std::string vaskel = (self.parent_path() / "vaskel" / "vaskel").string();
    const std::string csvlist = (self.parent_path() / "csvlist" / "csvlist").string();
    const std::string lbllist = (self.parent_path() / "lbllist" / "lbllist").string();
    const std::string cat = find_program("cat");
    const std::string unix2dos = find_program("unix2dos");

    const command cat_txt = {"cat (1.4 file)", {cat, "IN"}, true, false};
    const command cat_csv = {"cat (1.5 file)", {cat, "IN"}, true, true};
    const command run_vaskel = {"vaskel", {vaskel, "IN", "OUT"}, false, false};
    const command run_csvlist = {"csvlist", {csvlist, "IN"}, true, true};
    // The floor: cat copies inside the kernel (copy_file_range), so a
    // program that changes the bytes cannot come near it; the loop reads
    // and writes each block through user space.
    const command loop_txt = {"read/write loop (1.4 file)", {stream_stage, "copy", "IN", "OUT"}, false, false};
    const command loop_csv = {"read/write loop (1.5 file)", {stream_stage, "copy", "IN", "OUT"}, false, true};
    std::vector<command> commands = {
        cat_txt,
        loop_txt,
        {"DOS stream scan (1.4 file)", {stream_stage, "scan", "IN", "OUT"}, false, false},
        {"every line feed stepped to (1.4 file)", {stream_stage, "steps", "IN", "OUT"}, false, false},
        {"every line copied (1.4 file)", {stream_stage, "lines", "IN", "OUT"}, false, false},
        run_vaskel,
        cat_csv,
        loop_csv,
        {"DOS stream scan (1.5 file)", {stream_stage, "scan", "IN", "OUT"}, false, true},
        {"every line feed stepped to (1.5 file)", {stream_stage, "steps", "IN", "OUT"}, false, true},
        {"every line copied (1.5 file)", {stream_stage, "lines", "IN", "OUT"}, false, true},
        run_csvlist,
    };
    if (!unix2dos.empty())
        commands.push_back({"unix2dos (1.4 file)", {unix2dos}, true, false});
    // lbllist reads the label of the 1.4 file.
    const std::vector<command> small_commands = {
        cat_txt, loop_txt, run_vaskel, {"lbllist", {lbllist, "IN"}, true, false}, cat_csv, loop_csv, run_csvlist};

    const fs::path work = fs::path(dir) / ("todo-benchmark-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const inputs files = {(work / "in.txt").string(), (work / "in.csv").string(), (work / "out").string(),
                          (work / "peak").string()};

    std::printf("%d runs after a warm-up, interleaved (%d on the 4 KB inputs); output to %s%s\n", runs,
                chosen.small_runs, dir.c_str(), unix2dos.empty() ? "; unix2dos not installed" : "");
    std::printf("| input | command | median s | MB/s | ratio to cat | spread | ratio to loop | spread | peak KiB |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
    generate(files.txt, small_size, false);
    generate(files.csv, small_size, true);
    measure(peak_memory, small_commands, files, chosen.small_runs, "4 KB");
    for (const auto size_mb : sizes_mb) {
        generate(files.txt, size_mb * 1000 * 1000, false);
        generate(files.csv, size_mb * 1000 * 1000, true);
        const std::string size = std::to_string(size_mb) + " MB";
        measure(peak_memory, commands, files, runs, size.c_str());
    }
    fs::remove_all(work);
    return EXIT_SUCCESS;
}
