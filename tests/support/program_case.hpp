#pragma once
// One run of a program and what it must leave, in the one shape that the
// host's end-to-end runs and the DOS runs under DOSBox both take, with the
// programs' usage texts and messages, and the end-to-end table that feeds
// both harnesses.

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace todo::cases {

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
struct program_case {
    std::string what = {};
    std::string program = {};   // VASKEL, CSVLIST, LBLLIST, or on DOS INT24, AS286, FAILFIND, or a path (Z:\COMMAND.COM)
    std::string arguments = {}; // as typed, parted by spaces; on DOS @ stands for the case's folder, as C:\Cnnnn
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

// A case shown by what it is where a test of it fails.
inline void PrintTo(const program_case& c, std::ostream* out)
{
    *out << c.program << " " << c.arguments << ": " << c.what;
}

// The files below `folder`, by their names there; folders end with '/'.
std::map<std::string, std::string> files_below(const std::filesystem::path& folder);
// The files and folders that a case must leave in its folder, as
// files_below gives them.
std::map<std::string, std::string> files_left(const program_case& c);

// A case of vaskel on OLD.TXT, and of csvlist or lbllist on one file, with
// what the byte models make of it.
program_case conversion_case(std::string what, const std::string& old_data);
program_case listing_case(std::string what, const std::string& csv);
program_case label_case(std::string what, const std::string& file);

// The programs' usage texts and messages, as they write them.
namespace texts {
inline const std::string vaskel_usage = "vaskel: convert todo txt 1.4->1.5\r\nusage: ombrix <old.txt> <new.csv>\r\n";
inline const std::string cannot_open_oldfile = "Can't open oldfile";
inline const std::string cannot_open_newfile = "Can't open newfile";
inline const std::string same_file_as_oldfile = "Can't open newfile: same file as oldfile";
inline const std::string cannot_read_oldfile = "Can't read oldfile";
inline const std::string cannot_write_newfile = "Can't write newfile";
inline const std::string vaskel_out_of_memory = "Can't convert oldfile: out of memory";
inline const std::string cannot_write_standard_output = "cannot write standard output\r\n";

// csvlist's usage, which names it as it was started.
inline std::string csvlist_usage(const std::string& argument_zero)
{
    return "usage: " + argument_zero + " <csv file>\r\n";
}
inline std::string cannot_open(const std::string& name)
{
    return "cannot open " + name + "\r\n";
}
inline std::string cannot_read(const std::string& name)
{
    return "cannot read " + name + "\r\n";
}
inline std::string cannot_list_out_of_memory(const std::string& name)
{
    return "cannot list " + name + ": out of memory\r\n";
}
// lbllist's, where a search for the names that a pattern matches failed.
inline std::string cannot_list_every_match(const std::string& pattern)
{
    return "cannot list every match of " + pattern + "\r\n";
}
} // namespace texts

// The rows of the end-to-end table that every system's programs run: the
// bundled example, wrong argument counts, files that cannot be opened,
// the listing and label rows, the bad inputs but the null device (which
// DOSBox reads as endless zeros) and what each tool makes of them.
// `csvlist_name` is csvlist's argument 0 there.
std::vector<program_case> end_to_end_cases(const std::string& csvlist_name);

} // namespace todo::cases
