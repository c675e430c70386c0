// todo_benchmark: times cat, the stages of the tools' work (stream_stage),
// vaskel, csvlist and (where installed) unix2dos on generated files,
// interleaved, and prints median wall time, MB/s, the median and the
// spread of the ratios to the cat of the same input run just before in the
// same round, and the peak resident memory.
//
//   todo_benchmark [--sizes MB,MB,...] [--runs N] [--dir DIR]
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

// Runs one command and returns its wall time; its peak memory goes to `peak`.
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

struct options {
    std::vector<std::uint64_t> sizes_mb = {1, 16, 256};
    int runs = 5;
    std::string dir = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
};

[[noreturn]] void usage()
{
    std::fputs("usage: todo_benchmark [--sizes MB,MB,...] [--runs N] [--dir DIR]\n", stderr);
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
    const std::string cat = find_program("cat");
    const std::string unix2dos = find_program("unix2dos");

    std::vector<command> commands = {
        {"cat (1.4 file)", {cat, "IN"}, true, false},
        {"read/write loop (1.4 file)", {stream_stage, "copy", "IN", "OUT"}, false, false},
        {"DOS stream scan (1.4 file)", {stream_stage, "scan", "IN", "OUT"}, false, false},
        {"every line feed stepped to (1.4 file)", {stream_stage, "steps", "IN", "OUT"}, false, false},
        {"every line copied (1.4 file)", {stream_stage, "lines", "IN", "OUT"}, false, false},
        {"vaskel", {vaskel, "IN", "OUT"}, false, false},
        {"cat (1.5 file)", {cat, "IN"}, true, true},
        {"read/write loop (1.5 file)", {stream_stage, "copy", "IN", "OUT"}, false, true},
        {"DOS stream scan (1.5 file)", {stream_stage, "scan", "IN", "OUT"}, false, true},
        {"every line feed stepped to (1.5 file)", {stream_stage, "steps", "IN", "OUT"}, false, true},
        {"every line copied (1.5 file)", {stream_stage, "lines", "IN", "OUT"}, false, true},
        {"csvlist", {csvlist, "IN"}, true, true},
    };
    if (!unix2dos.empty())
        commands.push_back({"unix2dos (1.4 file)", {unix2dos}, true, false});

    const fs::path work = fs::path(dir) / ("todo-benchmark-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const std::string txt = (work / "in.txt").string();
    const std::string csv = (work / "in.csv").string();
    const std::string out = (work / "out").string();
    const std::string report = (work / "peak").string();

    std::printf("%d runs after a warm-up, interleaved; output to %s%s\n", runs, dir.c_str(),
                unix2dos.empty() ? "; unix2dos not installed" : "");
    std::printf("| input | command | median s | MB/s | ratio to cat | spread | peak KiB |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | --- |\n");
    for (const auto size_mb : sizes_mb) {
        generate(txt, size_mb * 1000 * 1000, false);
        generate(csv, size_mb * 1000 * 1000, true);
        std::map<std::string, measurement> results;
        for (int round = 0; round <= runs; ++round) {
            for (const auto& cmd : commands) {
                long peak = 0;
                const double seconds = run(peak_memory, cmd, cmd.reads_csv ? csv : txt, out, report, peak);
                if (round == 0)
                    continue;
                auto& result = results[cmd.name];
                result.seconds.push_back(seconds);
                result.peak_kib = std::max(result.peak_kib, peak);
            }
        }
        for (const auto& cmd : commands) {
            const auto& times = results[cmd.name].seconds;
            const auto& cat_times = results[cmd.reads_csv ? "cat (1.5 file)" : "cat (1.4 file)"].seconds;
            std::vector<double> ratios;
            for (std::size_t round = 0; round < times.size(); ++round)
                ratios.push_back(times[round] / cat_times[round]);
            const auto [least, most] = std::minmax_element(ratios.begin(), ratios.end());
            const double seconds = median(times);
            const double mb = static_cast<double>(fs::file_size(cmd.reads_csv ? csv : txt)) / 1e6;
            std::printf("| %llu MB | %s | %.4f | %.0f | %.2f | %.2f-%.2f | %ld |\n",
                        static_cast<unsigned long long>(size_mb), cmd.name.c_str(), seconds, mb / seconds,
                        median(ratios), *least, *most, results[cmd.name].peak_kib);
        }
    }
    fs::remove_all(work);
    return EXIT_SUCCESS;
}
