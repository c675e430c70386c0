/*
 * Runs a list of cases for DOS programs in one DOSBox session and compares what each leaves on
 * disk with what was expected. The constructor lays out the host folders that become the drives;
 * run gives each case a folder and a command in a shared batch file, starts DOSBox and waits for
 * it. Only then does check go through the folders, one case at a time. The case's index ties it
 * all together: it names the folder and the result files, and gives the place of the result in
 * ends_.
 */
#include "dosbox_run.hpp"

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "models.hpp"
#include "test_support.hpp"

namespace todo::dos_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::read_file;
using test::same_bytes;
using test::write_file;

// Index 0 gives C0001 and index 41 gives C0042. The min keeps the count of zeros from wrapping
// below zero once the number has more than four digits.
std::string case_id(std::size_t index)
{
    std::string digits = std::to_string(index + 1);
    return "C" + std::string(4 - std::min<std::size_t>(4, digits.size()), '0') + digits;
}

// `text` with @ replaced by the case's folder on drive C, and # by the
// same folder on drive E, the second mount of drive C.
std::string with_folder(std::string text, const std::string& folder)
{
    // Only the drive letter differs between the two: in case C0001, @ becomes C:\C0001 and #
    // becomes E:\C0001. The search goes on behind the inserted path, so it never looks at its own
    // replacement.
    for (const auto& [mark, path] : {std::pair{'@', folder}, std::pair{'#', "E" + folder.substr(1)}})
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + path.size()))
            text.replace(at, 1, path);
    return text;
}

fs::path host_path(const fs::path& folder, const std::string& name)
{
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return folder / path;
}

// The files below `folder`, by their names there; folders end with '/'.
std::map<std::string, std::string> files_below(const fs::path& folder)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).generic_string();
        // A folder gets an empty value, so that folders and files can be compared in the same map.
        found[entry.is_directory() ? name + "/" : name] = entry.is_directory() ? "" : read_file(entry.path());
    }
    return found;
}

// Takes the line that a memory-reporting tool ends its standard error
// with, "memory: heap N of N, stack N of N" and CR LF, off `err`.
std::optional<memory_use> take_memory_report(std::string& err)
{
    // The last match is taken, as the tool's own messages may hold the same words earlier.
    const std::size_t at = err.rfind("memory: heap ");
    if (at == std::string::npos)
        return std::nullopt;
    memory_use use;
    // %2c stores two characters and no terminator, so the third byte must already be zero for the
    // comparison below.
    char end[3] = {};
    const int read = std::sscanf(err.c_str() + at, "memory: heap %zu of %zu, stack %zu of %zu%2c", &use.heap,
                                 &use.heap_size, &use.stack, &use.stack_size, end);
    // Four numbers and the line end make five conversions. The first line feed after the report
    // must also be the last byte, or something follows it; in either case err stays untouched.
    if (read != 5 || std::string_view(end) != "\r\n" || err.find('\n', at) != err.size() - 1)
        return std::nullopt;
    err.erase(at);
    return use;
}

} // namespace

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        throw std::runtime_error(std::string(name) + " is not set");
    return value;
}

// Empty parts are skipped, so "A,,B," gives A and B, and an empty list gives nothing.
std::vector<std::string> parts_of(const std::string& list)
{
    std::vector<std::string> parts;
    std::istringstream in(list);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// The expected file comes from the model, not from the program. OLD.TXT is an input, so check also
// requires it to be unchanged afterwards.
dos_case conversion_case(std::string what, const std::string& old_data)
{
    dos_case c{.what = std::move(what), .program = "VASKEL", .arguments = "OLD.TXT NEW.CSV"};
    c.inputs = {{"OLD.TXT", old_data}};
    c.written = {{"NEW.CSV", model::conversion(old_data)}};
    return c;
}

dos_case listing_case(std::string what, const std::string& csv)
{
    dos_case c{.what = std::move(what), .program = "CSVLIST", .arguments = "ITEMS.CSV"};
    c.inputs = {{"ITEMS.CSV", csv}};
    c.out = model::listing(csv);
    return c;
}

dos_case label_case(std::string what, const std::string& file)
{
    dos_case c{.what = std::move(what), .program = "LBLLIST", .arguments = "FILE"};
    c.inputs = {{"FILE", file}};
    c.out = "FILE\t" + model::dos_encoding(model::label(file)) + "\r\n";
    return c;
}

dosbox_run::dosbox_run(const std::string& name) : root_(fs::path(environment("TODO_DOS_WORK")) / name)
{
    // Whatever an earlier run left would otherwise be found by check and counted as made by a
    // case.
    fs::remove_all(root_);
    fs::create_directories(drive_c());
    fs::create_directories(drive_d());
    // The programs go into the root of drive C, where the batch lines look for them and for
    // RUN.EXE.
    for (const auto& program : parts_of(environment("TODO_DOS_PROGRAMS")))
        fs::copy_file(program, drive_c() / fs::path(program).filename());
}

// Being set is enough; the value, even an empty one, does not matter.
bool dosbox_run::reports_memory()
{
    return std::getenv("TODO_DOS_MEMORY_REPORT") != nullptr;
}

// Has to come before run, which returns only after DOSBox has ended.
void dosbox_run::put_on_read_only_drive(const case_file& file)
{
    write_file(host_path(drive_d(), file.name), file.bytes);
}

void dosbox_run::run(const std::vector<dos_case>& cases)
{
    std::string batch = "@ECHO OFF\r\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const std::string id = case_id(i);
        const fs::path folder = drive_c() / id;
        fs::create_directories(folder);
        for (const auto& sub : c.folders)
            fs::create_directories(host_path(folder, sub));
        for (const auto& input : c.inputs) {
            fs::create_directories(host_path(folder, input.name).parent_path());
            write_file(host_path(folder, input.name), input.bytes);
        }
        // Handle 0 can be closed too, so a negative number stands for none, whereas calls to break
        // at count from 1. Both options end in a space, so they vanish cleanly from the line when
        // unused.
        const std::string closed = c.closed_handle >= 0 ? "/C" + std::to_string(c.closed_handle) + " " : "";
        const std::string broken = c.break_at > 0 ? "/B" + std::to_string(c.break_at) + " " : "";
        // A program with a colon is taken as a full path; a bare name such as VASKEL becomes
        // \VASKEL.EXE.
        const std::string program = c.program.find(':') != std::string::npos ? c.program : "\\" + c.program + ".EXE";
        // A conversion with its output caught reads: \RUN.EXE C0001 - \VASKEL.EXE OLD.TXT NEW.CSV.
        const std::string line = "\\RUN.EXE " + closed + broken + id + " " + with_folder(c.output, "C:\\" + id) + " " +
                                 program +
                                 (c.arguments.empty() ? "" : " " + with_folder(c.arguments, "C:\\" + id));
        // Measured after the marks are replaced, since each @ grows from one character to the
        // eight of C:\C0001.
        if (line.size() > 126)
            throw std::logic_error("the command of " + c.what + " is longer than DOS takes");
        // The change of folder comes first, so that bare names in the arguments mean files of this
        // case.
        batch += "CD \\" + id + "\r\n" + line + "\r\n";
    }
    // Written after the last case, so its presence proves that the batch ran to its end. A space
    // before the > would end up in the file and fail the comparison in run.
    batch += "CD \\\r\nECHO done> DONE.TXT\r\n";
    write_file(drive_c() / "CASES.BAT", batch);
    write_file(root_ / "dosbox.conf", configuration());

    // DOSBox writes its settings below HOME; one that hangs is stopped,
    // and one that runs away cannot fill the disk.
    ::setenv("HOME", root_.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Both output streams share this log: the first creates and empties it, the second only
    // appends and relies on it being there.
    const auto log = root_ / "dosbox.log";
    test::child_process dosbox(environment("TODO_DOSBOX"), {"-conf", (root_ / "dosbox.conf").string(), "-noconsole"},
                               {test::child_stream::file("/dev/null", O_RDONLY),
                                test::child_stream::file(log.string(), O_WRONLY | O_CREAT | O_TRUNC),
                                test::child_stream::file(log.string(), O_WRONLY | O_APPEND)},
                               std::size_t{256} << 20);
    const auto status = dosbox.wait(240s);
    // A fatal failure returns from run at once, so ends_ keeps what it held before.
    ASSERT_TRUE(status.has_value()) << "DOSBox did not end within four minutes:\n" << read_file(log);
    ASSERT_EQ(read_file(drive_c() / "DONE.TXT"), "done\r\n")
        << "DOSBox ended with status " << *status << " before the batch file did:\n"
        << read_file(log);
    ends_.clear();
    for (std::size_t i = 0; i < cases.size(); ++i)
        ends_.push_back(check(cases[i], case_id(i)));
    std::cout << cases.size() << " cases run in DOSBox\n";
}

// Drive D is mounted as a CD-ROM, which makes it read-only, and E shows the same folder as C. The
// final exit closes DOSBox, without which the wait in run would last until its limit.
std::string dosbox_run::configuration() const
{
    return "[sdl]\nfullscreen=false\noutput=surface\n"
           "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
           "[cpu]\ncore=dynamic\ncycles=max\n"
           "[mixer]\nnosound=true\n"
           "[speaker]\npcspeaker=false\ntandy=off\n"
           "[midi]\nmpu401=none\nmididevice=none\n"
           "[serial]\nserial1=dummy\nserial2=dummy\n"
           "[autoexec]\n"
           "mount c \"" + drive_c().string() + "\"\n"
           "mount d \"" + drive_d().string() + "\" -t cdrom\n"
           "mount e \"" + drive_c().string() + "\"\n"
           "c:\ncall CASES.BAT\nexit\n";
}

// Builds two maps, the files found and the files expected, and compares them both ways at the end.
// Runs that were broken off or ran short of memory are judged first by looser rules, and the files
// judged there leave both maps.
case_end dosbox_run::check(const dos_case& c, const std::string& id) const
{
    SCOPED_TRACE(id + ": " + c.what + ": " + c.program + " " + c.arguments);
    const fs::path folder = drive_c() / id;
    auto found = files_below(folder);
    std::map<std::string, std::string> expected;
    for (const auto& sub : c.folders)
        expected[sub + "/"] = "";
    for (const auto& input : c.inputs) {
        // Adds each folder above an input: A/B/X.TXT brings in A/B/ and A/.
        for (fs::path parent = fs::path(input.name).parent_path(); !parent.empty(); parent = parent.parent_path())
            expected[parent.generic_string() + "/"] = "";
        expected[input.name] = input.bytes;
    }
    // Comes after the inputs, so that a case which overwrites one of them expects the new bytes.
    for (const auto& file : c.written)
        expected[file.name] = file.bytes;
    if (c.closed_handle != 2)
        expected[id + ".ERR"] = c.err;
    expected[id + ".ST"] = std::to_string(c.status) + "\r\n";
    if (c.output == "-" && c.closed_handle != 1)
        expected[id + ".OUT"] = c.out;

    case_end end;
    // A missing status file reads as empty and gives 0 here, but the comparison below still fails,
    // because the expected text has at least a digit and CR LF.
    end.status = std::atoi(found[id + ".ST"].c_str());
    // FAILFIND.EXE hands on the report of the LBLLIST.EXE it starts.
    const bool tool = c.program == "VASKEL" || c.program == "CSVLIST" || c.program == "LBLLIST" || c.program == "FAILFIND";
    if (reports_memory() && tool && c.closed_handle != 2) {
        // The report is taken out of the stored text, so the rest can be compared with the case's
        // own err.
        end.memory = take_memory_report(found[id + ".ERR"]);
        EXPECT_TRUE(end.memory.has_value()) << "the tool did not report its memory";
    }

    const std::string short_status = "1\r\n";
    if (c.break_at > 0) {
        // This file tells whether the break took place. Without it the case is held to the full
        // results, like any other.
        const auto broken = found.find(id + ".BRK");
        end.broken = broken != found.end();
        if (end.broken) {
            SCOPED_TRACE("a break at call " + std::to_string(c.break_at) + ", " + broken->second);
            found.erase(broken);
            EXPECT_TRUE(same_bytes(short_status, found[id + ".ST"])) << "the run broken off did not fail";
            std::vector<std::string> cut = {id + ".ERR"};
            if (c.output == "-")
                cut.push_back(id + ".OUT");
            for (const auto& file : c.written)
                cut.push_back(file.name);
            for (const auto& name : cut) {
                const auto at = found.find(name);
                const auto before = std::find_if(c.inputs.begin(), c.inputs.end(),
                                                 [&](const case_file& input) { return input.name == name; });
                const bool as_before = before != c.inputs.end() && at != found.end() && at->second == before->bytes;
                // A file that only the program creates may be missing if the break came before its
                // creation. Inputs and the caught streams exist from the start, so they may not
                // be.
                const bool made_yet = before != c.inputs.end() || name == id + ".ERR" || name == id + ".OUT";
                if (at == found.end()) {
                    EXPECT_FALSE(made_yet) << name << " is missing";
                } else if (!as_before) {
                    // Half-written output passes if it is a beginning of the whole: "a\r" does for
                    // "a\r\nb". A file longer than expected fails, as substr stops at the end of
                    // the expected bytes.
                    EXPECT_TRUE(same_bytes(expected[name].substr(0, at->second.size()), at->second))
                        << name << " is not a beginning of what it would be";
                }
                found.erase(name);
                expected.erase(name);
            }
            found.erase(id + ".ST");
            expected.erase(id + ".ST");
        }
    }
    // A case that merely may run short is judged so only if it ended with status 1; otherwise its
    // full output is required.
    if (c.short_of_memory && (c.must_run_short || found[id + ".ST"] == short_status)) {
        end.ran_short = true;
        const shortage& s = *c.short_of_memory;
        const std::string output = s.output.empty() ? id + ".OUT" : s.output;
        EXPECT_TRUE(same_bytes(short_status, found[id + ".ST"])) << "the run did not end short of memory";
        EXPECT_TRUE(same_bytes(s.message, found[id + ".ERR"]));
        if (!c.must_run_short && !reports_memory())
            std::cout << id << ": " << c.what << ": " << c.program << " ran short of memory\n";
        // These refer into the maps, so the entries may be erased only after the checks.
        const std::string& kept = found[output];
        const std::string& whole = expected[output];
        EXPECT_LT(kept.size(), whole.size()) << output << " is not cut short";
        EXPECT_GE(kept.size(), s.least_kept) << output << " lost what was written before memory ran short";
        EXPECT_TRUE(same_bytes(whole.substr(0, kept.size()), kept)) << output << " is not a prefix of what it would be";
        for (const auto& name : {id + ".ST", id + ".ERR", output}) {
            found.erase(name);
            expected.erase(name);
        }
    }
    for (const auto& [name, bytes] : expected) {
        const auto at = found.find(name);
        if (at == found.end()) {
            ADD_FAILURE() << name << " is missing";
            continue;
        }
        EXPECT_TRUE(same_bytes(bytes, at->second)) << name;
    }
    // The other direction: a temporary file left behind, for instance, shows up only here.
    for (const auto& [name, bytes] : found)
        EXPECT_TRUE(expected.count(name) != 0) << name << " was made, but not expected";
    return end;
}

} // namespace todo::dos_test
