#pragma once
// Runs cases of the DOS programs under DOSBox and checks, for every case,
// the files it leaves, its standard output and standard error and its
// errorlevel byte for byte.  All the cases of one run are laid out before
// DOSBox starts (DOSBox reads the mounted folder when it starts) and run in
// one start from a batch file, each through RUN.EXE.  Drive E is drive C
// mounted a second time, one folder under two drive letters: # stands for
// a case's folder there, as E:\Cnnnn, where @ stands for it on drive C.
//
// Named by the environment: TODO_DOSBOX, the DOSBox program;
// TODO_DOS_PROGRAMS, the DOS programs to put on drive C, parted by ','
// (VASKEL.EXE, CSVLIST.EXE, LBLLIST.EXE, RUN.EXE, INT24.EXE, AS286.EXE,
// FAILFIND.EXE);
// TODO_DOS_WORK, a folder for the runs' files; TODO_DOS_MEMORY_REPORT,
// set when the tools tell their memory as they end (a build with
// TODO_DOS_MEMORY_REPORT), which is then taken off their standard error
// and kept.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "program_case.hpp"

namespace todo::dos_test {

// The value of an environment variable that must be set.
std::string environment(const char* name);
// The parts of a list parted by ','.
std::vector<std::string> parts_of(const std::string& list);

using cases::case_file;
using cases::conversion_case;
using cases::end_to_end_cases;
using cases::label_case;
using cases::listing_case;
using cases::program_case;
using cases::shortage;
namespace texts = cases::texts;

// What a tool of a memory-reporting build told of its memory, in bytes.
struct memory_use {
    std::size_t heap = 0;
    std::size_t heap_size = 0;
    std::size_t stack = 0;
    std::size_t stack_size = 0;
};

// What a case ended with.
struct case_end {
    int status = -1;
    bool ran_short = false;
    bool broken = false; // the break of break_at came
    std::optional<memory_use> memory;
};

// The cases of one test, laid out under TODO_DOS_WORK/NAME, run in one
// start of DOSBox, and checked.
class dosbox_run {
public:
    explicit dosbox_run(const std::string& name);

    // A file on drive D, which DOSBox takes as a CD-ROM: it cannot be written.
    void put_on_read_only_drive(const case_file& file);

    // Runs and checks the cases.
    void run(const std::vector<program_case>& cases);
    // How each case of the run ended, in their order.
    const std::vector<case_end>& ends() const { return ends_; }

    static bool reports_memory();

private:
    std::filesystem::path drive_c() const { return root_ / "C"; }
    std::filesystem::path drive_d() const { return root_ / "D"; }
    std::string configuration() const;
    case_end check(const program_case& c, const std::string& id) const;

    std::filesystem::path root_;
    std::vector<case_end> ends_;
};

} // namespace todo::dos_test
