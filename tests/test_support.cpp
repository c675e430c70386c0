/*
 * Runs a program as a child process and collects its exit status and output. Both output streams
 * go to files, not pipes, so the parent can wait first and read afterwards without a full pipe
 * stalling the child.
 */
#include "test_support.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>


extern char** environ;

namespace todo::test {

run_result run_program(const std::string& program, std::vector<std::string> args,
                       const std::string& stdout_file, bool no_argv0)
{
    const scratch_dir capture;
    const std::string out_path = stdout_file.empty() ? capture.path("stdout").string() : stdout_file;
    const std::string err_path = capture.path("stderr").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<char*> argv;
    std::string argv0 = program;
    // With no_argv0 the array holds just the closing null, and args is ignored.
    if (!no_argv0) {
        argv.push_back(argv0.data());
        for (auto& arg : args)
            argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly instead of setting errno.
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);

    int wait_status = 0;
    if (waitpid(pid, &wait_status, 0) != pid)
        throw std::runtime_error("cannot wait for " + program);

    run_result result;
    // An exit code of 3 gives 3; death by a signal gives -1, which no exit code (0 to 255) can
    // equal.
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    if (stdout_file.empty())
        result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

} // namespace todo::test
