#pragma once
// What the tests that run the tools under strace share.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace todo::test {

// The sanitizers' options for a tool run under strace, as an environment
// setting: LeakSanitizer stops the program with ptrace at its end, which
// cannot be done under strace.
inline std::string sanitizer_options_under_strace()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (options != nullptr ? std::string(options) + ":" : "") + "detect_leaks=0";
}

// Calls `run(i)` for each i below `count`, a few at a time: more tracers
// than that only wait on each other.
template <typename Run>
void run_in_parallel(std::size_t count, Run run)
{
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
    for (unsigned i = 0; i < threads; ++i)
        workers.emplace_back([&] {
            for (std::size_t n = next++; n < count; n = next++)
                run(n);
        });
    for (auto& worker : workers)
        worker.join();
}

} // namespace todo::test
