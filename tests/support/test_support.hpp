#pragma once
// Helpers shared by the tests: byte comparison with hex dumps, scratch
// folders, and running the built programs.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "in_memory.hpp"

namespace todo::test {

// Passes when both byte strings are equal; otherwise shows both in hex.
::testing::AssertionResult same_bytes(std::string_view expected, std::string_view actual);
// Where two byte strings first differ: the size of the shorter when one
// begins the other.
std::size_t first_difference(std::string_view a, std::string_view b);

// A fresh folder below the system's temporary folder, removed afterwards.
class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    std::filesystem::path path(std::string_view name) const { return root_ / name; }
    std::string write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path root_;
};

std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, std::string_view bytes);

struct run_result {
    int status = -1; // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs `program` with `args`, standard input from /dev/null, standard
// output to `stdout_file` (a scratch file when empty) and standard error
// captured.  With `no_argv0`, the program gets an empty argument vector.
// With `folder`, the program runs there.
//
// The programs of another build can stand in, named by the environment:
// TODO_VASKEL, TODO_CSVLIST and TODO_LBLLIST for the programs,
// TODO_PROGRAM_RUNNER for a command that starts each (such as Wine), and
// TODO_PROGRAMS_SYSTEM=windows when they are Windows programs.  Windows
// has no /dev/full: there, a run that names it as an argument or as
// `stdout_file` gets a scratch file in its place and starts the program's
// full-disk build (TODO_VASKEL_FULL_DISK and the like), on which every
// write but to standard error fails.
run_result run_program(const std::string& program, std::vector<std::string> args,
                       const std::string& stdout_file = {}, bool no_argv0 = false,
                       const std::filesystem::path& folder = {});

// The words that start `program` as run_program starts it: the runner,
// when one is named, then the program or the one that stands in for it.
std::vector<std::string> command_of(const std::string& program);

// True where the code or the programs under test are built for Windows.
bool on_windows();

// The null device: /dev/null, or NUL on Windows.
std::string null_device();

// What run_program passes `program` as its argument 0.
std::string argument_zero(const std::string& program);

// A table's row as a named case of a value-parameterized test, so that
// one row can be run alone (--gtest_filter=Csvlist/ListingRow.*/0x1A*):
// the letters and digits of its name, each run of other bytes one '_'.
inline std::string row_test_name(std::string_view name)
{
    std::string test_name;
    bool apart = false;
    for (const char c : name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!kept) {
            apart = !test_name.empty();
            continue;
        }
        if (apart)
            test_name += '_';
        apart = false;
        test_name += c;
    }
    return test_name;
}
struct row_names {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        return row_test_name(info.param.name);
    }
};

} // namespace todo::test
