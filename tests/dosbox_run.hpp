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

namespace todo::dos_test {

// The value of an environment variable that must be set.
std::string environment(const char* name);
// The parts of a list parted by ','.
std::vector<std::string> parts_of(const std::string& list);

// A file of a case's folder, by its name there ("SUB/TODO.TXT").
struct case_file {
    std::string name;
    std::string bytes;
};

// When memory may run short on DOS: the message, where the output that is
// then cut short goes (a file of the case, or standard output when empty),
// and how much of it must have been written before.
struct shortage {
    std::string message = {};
    std::string output = {};
    std::size_t least_kept = 0;
};

// One run of a program, and what it must leave.
struct dos_case {
    std::string what = {};
    std::string program = {};   // VASKEL, CSVLIST, LBLLIST, INT24, AS286, FAILFIND, or a path (Z:\COMMAND.COM)
    std::string arguments = {}; // as typed; @ stands for the case's folder, as C:\Cnnnn
    std::string output = "-";   // standard output: a name, or - for the case's own file
    std::vector<case_file> inputs = {};
    std::vector<std::string> folders = {};
    int status = 0;
    std::string out = {};
    std::string err = {};
    std::vector<case_file> written = {}; // files made or changed; every other input stays as it was
    std::optional<shortage> short_of_memory = {};
    bool must_run_short = false;
    // A handle, 0, 1 or 2, closed before the program starts; the case
    // then has no file of that stream.
    int closed_handle = -1;
    // A Ctrl-Break at the program's call of DOS of this number (from 1; 0
    // for none), which RUN.EXE brings about.  Where it came, the run must
    // end with errorlevel 1, and its standard streams and each file it
    // writes must hold a beginning of what they would hold (a file that
    // was there before may also be as it was); where the run made fewer
    // calls, it must end as without the break.
    int break_at = 0;
};

// A case of vaskel on OLD.TXT, and of csvlist or lbllist on one file, with
// what the byte models make of it.
dos_case conversion_case(std::string what, const std::string& old_data);
dos_case listing_case(std::string what, const std::string& csv);
dos_case label_case(std::string what, const std::string& file);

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
    void run(const std::vector<dos_case>& cases);
    // How each case of the run ended, in their order.
    const std::vector<case_end>& ends() const { return ends_; }

    static bool reports_memory();

private:
    std::filesystem::path drive_c() const { return root_ / "C"; }
    std::filesystem::path drive_d() const { return root_ / "D"; }
    std::string configuration() const;
    case_end check(const dos_case& c, const std::string& id) const;

    std::filesystem::path root_;
    std::vector<case_end> ends_;
};

} // namespace todo::dos_test
