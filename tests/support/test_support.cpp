/*
 * Starts a built program as a child process for the tests, waits for it and returns its exit
 * status with the output it captured. Environment variables, looked up again on each call, can
 * swap in another build or put a runner in front of it, and run_program, command_of and
 * argument_zero share that lookup. A run settles its paths first, then spawns, waits, and only
 * then reads the captured files.
 */
#include "test_support.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>


extern char** environ;

namespace todo::test {
namespace {

constexpr std::string_view full_device = "/dev/full";

// TODO_VASKEL for vaskel, TODO_VASKEL_FULL_DISK for its full-disk build.
const char* program_variable(const std::string& program, std::string_view suffix)
{
    std::string name = "TODO_" + std::filesystem::path(program).stem().string() + std::string(suffix);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return std::getenv(name.c_str());
}

std::string program_path(const std::string& program)
{
    const char* other = program_variable(program, "");
    return other != nullptr ? other : program;
}

} // namespace

std::vector<std::string> command_of(const std::string& program)
{
    std::vector<std::string> words;
    if (const char* runner = std::getenv("TODO_PROGRAM_RUNNER"))
        words.emplace_back(runner);
    words.push_back(program_path(program));
    return words;
}

std::string argument_zero(const std::string& program)
{
    std::string name = program_path(program);
    if (!on_windows())
        return name;
    // Wine starts a program by its full DOS name, and a Linux path lies on
    // its drive Z:.
    std::replace(name.begin(), name.end(), '/', '\\');
    // For example, /build/vaskel becomes Z:\build\vaskel; this only makes sense for an absolute
    // path.
    return "Z:" + name;
}

run_result run_program(const std::string& program, std::vector<std::string> args,
                       const std::string& stdout_file, bool no_argv0, const std::filesystem::path& folder)
{
    // Its folder holds the captured files and goes when this function returns, so they must be
    // read before then.
    const scratch_dir capture;
    std::string started = program_path(program);
    std::string out_file = stdout_file;
    if (on_windows() && (stdout_file == full_device || std::find(args.begin(), args.end(), full_device) != args.end())) {
        const char* full_disk_build = program_variable(program, "_FULL_DISK");
        if (full_disk_build == nullptr)
            throw std::runtime_error("no full-disk build of " + program + " is named");
        started = full_disk_build;
        const std::string stand_in = capture.path("full-disk").string();
        std::replace(args.begin(), args.end(), std::string(full_device), stand_in);
        if (stdout_file == full_device)
            out_file = stand_in;
    }
    const char* runner = std::getenv("TODO_PROGRAM_RUNNER");
    if (runner != nullptr && no_argv0)
        throw std::runtime_error("a program started through TODO_PROGRAM_RUNNER always has an argument 0");

    const std::string out_path = out_file.empty() ? capture.path("stdout").string() : out_file;
    const std::string err_path = capture.path("stderr").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Actions run in the order added, so a relative stdout_file is opened from the caller's
    // folder, while a relative program path is looked up from the new one.
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    // Holds bare pointers into command, started and args, so none of these strings may change
    // before the spawn.
    std::vector<char*> argv;
    std::string command = runner != nullptr ? runner : started;
    if (runner != nullptr)
        argv.push_back(command.data());
    // Without an argument 0 there is no place for args either, so they are dropped.
    if (!no_argv0) {
        argv.push_back(started.data());
        for (auto& arg : args)
            argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    // The error comes back as the return value, and PATH is not searched, so a runner must be
    // named by its path.
    const int spawned = posix_spawn(&pid, command.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);

    int wait_status = 0;
    if (waitpid(pid, &wait_status, 0) != pid)
        throw std::runtime_error("cannot wait for " + program);

    run_result result;
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    // Output sent to a file the caller named is left there, and out stays empty.
    if (stdout_file.empty())
        result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

} // namespace todo::test
