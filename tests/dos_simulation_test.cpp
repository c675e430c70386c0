// The DOS programs' own start-up, system layer, wildcards and C library,
// built for Linux over the simulated DOS (dos_simulation.hpp), where DOSBox
// cannot go: the end-to-end tables, handles closed at the start, a disk
// that fills, read-only files, devices in cooked mode, and each call of DOS
// made to fail in turn with every error DOS gives there.  What each run
// must give comes from the tables and the byte models of the Linux tests;
// the DOSBox tests stay the check on a real emulated DOS.

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "dos_simulation.hpp"
#include "end_to_end_tables.hpp"
#include "models.hpp"
#include "strace_runs.hpp"
#include "test_support.hpp"

namespace todo {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
namespace sim = dos_simulation;
using test::read_file;
using test::same_bytes;
using test::scratch_dir;

const std::string vaskel_program = VASKEL_DOS_SIMULATED_PATH;
const std::string csvlist_program = CSVLIST_DOS_SIMULATED_PATH;
const std::string lbllist_program = LBLLIST_DOS_SIMULATED_PATH;

const std::string usage = "vaskel: convert todo txt 1.4->1.5\r\nusage: ombrix <old.txt> <new.csv>\r\n";
const std::string csvlist_usage = "usage: C:\\CSVLIST.EXE <csv file>\r\n";
const std::string cannot_write_output = "cannot write standard output\r\n";
const std::string small_list = "0 Home\r\n~\r\n0 A\r\nt1\r\nt2\r\nt3\r\n1 1\r\n\r\n~\r\n";

// The console's IOCTL information, cooked, as DOS starts a program with
// it; standard output and standard error are kept apart.
constexpr std::uint16_t console = 0xd3;

sim::scenario scenario_of(const std::string& tail, const std::vector<std::pair<std::string, std::string>>& files)
{
    sim::scenario s;
    s.tail = tail;
    for (const auto& [name, bytes] : files)
        s.entries.push_back({name, sim::entry{false, 0x20, bytes}});
    s.devices = {{1, console, "STDOUT"}, {2, console, "STDERR"}};
    return s;
}

sim::result run_simulated(const std::string& program, const sim::scenario& s)
{
    const scratch_dir side;
    const auto scenario_path = side.path("scenario").string();
    const auto result_path = side.path("result").string();
    sim::write_scenario(scenario_path, s);
    const auto err = side.path("stderr").string();
    std::array<test::child_stream, 3> streams{
        test::child_stream::file("/dev/null", O_RDONLY), test::child_stream::file("/dev/null", O_WRONLY),
        test::child_stream::file(err, O_WRONLY | O_CREAT | O_TRUNC)};
    std::optional<int> status;
    {
        test::child_process child(program, {scenario_path, result_path}, streams);
        status = child.wait(20s);
    }
    const std::string host_err = read_file(err);
    if (!status || !std::filesystem::exists(result_path)) {
        ADD_FAILURE() << "the simulation ended " << (status ? std::to_string(*status) : "past its time")
                      << " without a result: " << host_err;
        return {};
    }
    auto result = sim::read_result(result_path);
    EXPECT_EQ(status, std::optional<int>(result.status)) << "the host's status and DOS's errorlevel";
    EXPECT_EQ(host_err, "") << "the host's standard error";
    return result;
}

// What a user must get from a run: the errorlevel, the message, what
// standard output got, and every file that the run writes; every other
// file must be as it was, and no other be made.
struct outcome {
    int status = 0;
    std::string err;
    std::string out;
    std::map<std::string, std::string> written;
    // Files of the scenario that the run deletes.
    std::set<std::string> gone = {};
    // The message itself could not be written.
    bool message_lost = false;
};

void expect_outcome(const sim::scenario& s, const outcome& expected, const sim::result& got)
{
    EXPECT_EQ(got.troubles, std::vector<std::string>{});
    EXPECT_EQ(got.status, expected.status);
    if (!expected.message_lost) {
        const auto err = got.device_output.find("STDERR");
        EXPECT_TRUE(same_bytes(expected.err, err != got.device_output.end() ? err->second : "")) << "the message";
    }
    const auto out = got.device_output.find("STDOUT");
    EXPECT_TRUE(same_bytes(expected.out, out != got.device_output.end() ? out->second : "")) << "standard output";
    std::map<std::string, sim::entry> files;
    for (const auto& [name, e] : s.entries)
        files[name] = e;
    for (const auto& name : expected.gone)
        files.erase(name);
    for (const auto& [name, bytes] : expected.written) {
        const bool had = files.count(name) > 0;
        files[name] = sim::entry{false, had ? files[name].attribute : std::uint8_t{0x20}, bytes};
    }
    for (const auto& [name, e] : files) {
        const auto found = got.entries.find(name);
        if (found == got.entries.end()) {
            ADD_FAILURE() << name << " is gone";
            continue;
        }
        EXPECT_EQ(found->second.folder, e.folder) << name;
        EXPECT_EQ(unsigned{found->second.attribute}, unsigned{e.attribute}) << name << "'s attribute";
        EXPECT_TRUE(same_bytes(e.bytes, found->second.bytes)) << name;
    }
    for (const auto& [name, e] : got.entries)
        if (files.count(name) == 0)
            ADD_FAILURE() << name << " was made";
}

struct simulated_case {
    std::string what;
    const std::string* program;
    sim::scenario scenario;
    outcome expected;
};

void run_cases(const std::vector<simulated_case>& cases)
{
    std::vector<sim::result> results(cases.size());
    test::run_in_parallel(cases.size(),
                          [&](std::size_t i) { results[i] = run_simulated(*cases[i].program, cases[i].scenario); });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        expect_outcome(cases[i].scenario, cases[i].expected, results[i]);
    }
}

simulated_case conversion(const std::string& what, const std::string& old_data)
{
    return {what, &vaskel_program, scenario_of(" OLD.TXT NEW.CSV", {{"C:\\OLD.TXT", old_data}}),
            {0, "", "", {{"C:\\NEW.CSV", model::conversion(old_data)}}}};
}

simulated_case listing(const std::string& what, const std::string& csv)
{
    return {what, &csvlist_program, scenario_of(" ITEMS.CSV", {{"C:\\ITEMS.CSV", csv}}),
            {0, "", model::listing(csv), {}}};
}

simulated_case labelling(const std::string& what, const std::string& file)
{
    return {what, &lbllist_program, scenario_of(" FILE", {{"C:\\FILE", file}}),
            {0, "", model::dos_encoding("FILE\t" + model::label(file) + "\n"), {}}};
}

TEST(DosSimulation, RunsTheEndToEndTablesAsTheModelsSay)
{
    std::vector<simulated_case> cases;
    cases.push_back(conversion("the bundled example", read_file(SOURCE_DIR "/examples/todo.txt")));
    cases.push_back(conversion("a file of many blocks", tables::file_of_many_blocks()));
    for (const auto& row : tables::listing_cases())
        cases.push_back(listing(row.name, row.csv));
    const auto long_lines = tables::many_long_and_short_lines();
    cases.push_back(listing("long lines and many lines", long_lines.csv));
    for (const auto& row : tables::label_cases())
        cases.push_back(labelling(row.name, row.file));
    // The bad inputs that are files; a record's text of 10,000 characters
    // is more than vaskel holds in a DOS heap.
    for (const auto& input : tables::bad_inputs()) {
        if (input.kind != tables::input_kind::file)
            continue;
        if (input.data.size() < 20000 || std::string(input.name).find("random") != std::string::npos)
            cases.push_back(conversion(input.name, input.data));
        cases.push_back(listing(input.name, input.data));
        cases.push_back(labelling(input.name, input.data));
    }
    for (const std::string tail : {"", " A", " A B C"})
        cases.push_back({"vaskel" + tail, &vaskel_program, scenario_of(tail, {}), {1, usage, "", {}}});
    for (const std::string tail : {"", " A B"})
        cases.push_back({"csvlist" + tail, &csvlist_program, scenario_of(tail, {}), {1, csvlist_usage, "", {}}});
    cases.push_back({"lbllist with no names", &lbllist_program, scenario_of("", {}), {}});
    // Random bytes may hold a text too long for the DOS heap: those runs are
    // held to the model where they end well.
    std::vector<simulated_case> held;
    std::vector<sim::result> results(cases.size());
    test::run_in_parallel(cases.size(),
                          [&](std::size_t i) { results[i] = run_simulated(*cases[i].program, cases[i].scenario); });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const auto err = results[i].device_output.find("STDERR");
        if (cases[i].program == &vaskel_program && err != results[i].device_output.end() &&
            err->second == "Can't convert oldfile: out of memory") {
            EXPECT_EQ(results[i].status, 1);
            continue;
        }
        expect_outcome(cases[i].scenario, cases[i].expected, results[i]);
    }
}

// The spellings of one file, devices, folders, read-only files and a full
// disk, as DOS has them.
TEST(DosSimulation, GivesWhatDosHasOfItsOwnAsTheLinuxToolsDo)
{
    const std::string converted = model::conversion(small_list);
    const std::string listed = model::listing(converted);
    std::vector<simulated_case> cases;
    auto c = conversion("a new file has the archive attribute alone", small_list);
    cases.push_back(c);
    c = conversion("over a file that is there", small_list);
    c.scenario.entries.push_back({"C:\\NEW.CSV", sim::entry{false, 0x20, std::string(5000, 'x')}});
    cases.push_back(c);
    c = conversion("over a read-only file", small_list);
    c.scenario.entries.push_back({"C:\\NEW.CSV", sim::entry{false, 0x21, "keep\r\n"}});
    c.expected = {1, "Can't open newfile", "", {}};
    cases.push_back(c);
    for (const std::string tail : {" OLD.TXT OLD.TXT", " old.txt .\\OLD.TXT", " OLD.TXT C:\\OLD.TXT",
                                   " OLD.TXT OLD.TXTXX", " OLD.TXT SUB\\..\\OLD.TXT"}) {
        c = conversion("the same file as" + tail, small_list);
        c.scenario.tail = tail;
        c.scenario.entries.push_back({"C:\\SUB", sim::entry{true, 0x10, {}}});
        c.expected = {1, "Can't open newfile: same file as oldfile", "", {}};
        cases.push_back(c);
    }
    c = conversion("into a folder that is not there", small_list);
    c.scenario.tail = " OLD.TXT NO\\NEW.CSV";
    c.expected = {1, "Can't open newfile", "", {}};
    cases.push_back(c);
    c = conversion("from a folder", small_list);
    c.scenario.tail = " SUB NEW.CSV";
    c.scenario.entries.push_back({"C:\\SUB", sim::entry{true, 0x10, {}}});
    c.expected = {1, "Can't open oldfile", "", {}};
    cases.push_back(c);
    c.what = "from a folder that opens";
    c.scenario.folders_open = true;
    cases.push_back(c);
    c = conversion("a name with a wildcard to create", small_list);
    c.scenario.tail = " OLD.TXT NEW?.CSV";
    c.expected = {1, "Can't open newfile", "", {}};
    cases.push_back(c);
    c = conversion("into the null device", small_list);
    c.scenario.tail = " OLD.TXT NUL";
    c.expected = {0, "", "", {}};
    cases.push_back(c);
    c = conversion("from the console, which gives no data", small_list);
    c.scenario.tail = " CON NEW.CSV";
    c.expected = {0, "", "", {{"C:\\NEW.CSV", model::conversion("")}}};
    cases.push_back(c);
    // The disk fills: a short count, then a write of nothing.
    for (const std::uint64_t room : {0u, 1u, 20u}) {
        c = conversion("with " + std::to_string(room) + " bytes free on the disk", small_list);
        c.scenario.room = room;
        c.expected = {1, "Can't write newfile", "", {{"C:\\NEW.CSV", converted.substr(0, room)}}};
        cases.push_back(c);
    }
    // Standard output and standard error start cooked, and the tools make
    // them raw: a 0x1A in a label goes out as it is.
    const std::string with_control_z = tables::with_field("a\x1a" "b\0"s);
    cases.push_back(labelling("a 0x1A to a cooked console", with_control_z));
    auto l = labelling("standard output a file", with_control_z);
    l.scenario.devices.erase(l.scenario.devices.begin());
    l.scenario.entries.push_back({"C:\\OUT.TXT", sim::entry{false, 0x20, ""}});
    l.scenario.files_open = {{1, "C:\\OUT.TXT"}};
    l.expected.written = {{"C:\\OUT.TXT", l.expected.out}};
    l.expected.out = "";
    cases.push_back(l);
    for (const int closed : {0, 1, 2}) {
        auto run = listing("with handle " + std::to_string(closed) + " closed at the start", converted);
        run.scenario.closed = {closed};
        if (closed != 0)
            run.scenario.devices.erase(run.scenario.devices.begin() + (closed - 1));
        // The null device opened for it is open to read only, and DOS
        // refuses a write on such a handle.
        if (closed == 1)
            run.expected = {1, cannot_write_output, "", {}};
        cases.push_back(run);
    }
    {
        // DOS cannot tell that standard output is the file: the file is
        // read as far as it reached at the open, so the run ends.
        auto run = listing("standard output the file listed", converted);
        run.scenario.devices.erase(run.scenario.devices.begin());
        run.scenario.files_open = {{1, "C:\\ITEMS.CSV"}};
        run.expected.written = {{"C:\\ITEMS.CSV", converted + listed}};
        run.expected.out = "";
        cases.push_back(run);
    }
    {
        simulated_case several{"lbllist with a wildcard and a drive", &lbllist_program,
                               scenario_of(" C:*.LBL SUB\\*.* NONE*.LBL", {{"C:\\A.LBL", tables::with_field("one")},
                                                                        {"C:\\B.LBL", tables::with_field("two")},
                                                                        {"C:\\C.TXT", tables::with_field("three")}}),
                               {}};
        several.scenario.entries.push_back({"C:\\SUB", sim::entry{true, 0x10, {}}});
        several.scenario.entries.push_back({"C:\\SUB\\D", sim::entry{false, 0x20, tables::with_field("four")}});
        several.scenario.entries.push_back({"C:\\SUB\\E.X", sim::entry{false, 0x22, tables::with_field("five")}});
        several.expected.out = "C:A.LBL\tone\r\nC:B.LBL\ttwo\r\nSUB\\D\tfour\r\nSUB\\E.X\tfive\r\nNONE*.LBL\t\r\n";
        cases.push_back(several);
    }
    {
        // The longest tail DOS passes, 127 bytes, whose CR lies past the PSP.
        const std::string name(124, 'N');
        simulated_case longest{"a command tail of 127 bytes", &lbllist_program, scenario_of(" " + name + " X", {}), {}};
        longest.expected.out = name + "\t\r\nX\t\r\n";
        cases.push_back(longest);
    }
    {
        auto raw = labelling("a console already raw", with_control_z);
        raw.scenario.devices[0].information = console | 0x20;
        cases.push_back(raw);
    }
    // One folder under two drive letters: the old file holds the whole
    // conversion, or, where the disk has no room for both, stays.
    c = conversion("over itself under another drive letter", small_list);
    c.scenario.tail = " C:\\OLD.TXT E:\\OLD.TXT";
    c.scenario.mounts = {{'E', 'C'}};
    c.expected = {0, "", "", {{"C:\\OLD.TXT", converted}}};
    cases.push_back(c);
    c.what = "over itself under another drive letter, with no room for both";
    c.scenario.room = 20;
    c.expected = {1, "Can't write newfile", "", {}};
    cases.push_back(c);
    c = conversion("into a folder that opens", small_list);
    c.scenario.tail = " OLD.TXT SUB";
    c.scenario.entries.push_back({"C:\\SUB", sim::entry{true, 0x10, {}}});
    c.scenario.folders_open = true;
    c.expected = {1, "Can't open newfile", "", {}};
    cases.push_back(c);
    run_cases(cases);
}

// The command tail as far as its CR, and at most 127 bytes of it whatever
// its length byte says; argument 0 from the environment's end, where
// there is one, at most 127 characters and no further than 32 KiB and
// 128 bytes in.
TEST(DosSimulation, TakesTheArgumentsAsFarAsDosPassesThem)
{
    std::vector<simulated_case> cases;
    const auto echoed = [&](const std::string& what, const std::string& tail, const std::string& names) {
        cases.push_back({what, &lbllist_program, scenario_of(tail, {}), {0, "", names, {}}});
    };
    echoed("a length byte past 127", " " + std::string(129, 'N'), std::string(126, 'N') + "\t\r\n");
    echoed("a CR before the length byte's end", " A\rB", "A\t\r\n");
    const auto usage_of = [&](const std::string& what, const std::optional<std::string>& environment,
                              const std::string& program) {
        simulated_case c{what, &csvlist_program, scenario_of("", {}), {1, "usage: " + program + " <csv file>\r\n", "", {}}};
        c.scenario.environment = environment;
        cases.push_back(c);
    };
    usage_of("no environment", "", "csvlist");
    usage_of("no path after the environment, as DOS 2 has it", "PATH=C:\\\0\0"s, "csvlist");
    const std::string strings = "COMSPEC=C:\\COMMAND.COM\0\0\1\0"s;
    usage_of("a path of 130 characters", strings + std::string(130, 'P') + '\0', std::string(127, 'P'));
    // The path begins 5 bytes before 32 KiB and 128 bytes.
    const std::string filler = "X=" + std::string(0x8080 - 5 - 6, 'v') + "\0\0\1\0"s;
    usage_of("a path at the environment's end", filler + "ABCDEFGHIJ" + '\0', "ABCDE");
    run_cases(cases);
}

// What a failure of a call must give: the first row that matches it.
struct fault_row {
    std::string function;
    std::string target;
    int nth = 0; // 0 for any
    outcome failed;
    // The faults it is for; empty for all that the call can meet.
    std::set<std::string> faults = {};
};

// The faults that DOS can give a call: its error codes, and for the calls
// that reach a disk or device a critical error answered "fail"; for a
// read or a write a short count, and for a write none at all.
std::vector<sim::fault> faults_of(const std::string& function)
{
    static const std::map<std::string, std::vector<std::uint16_t>> errors = {
        {"3C00", {3, 4, 5}},       {"3D00", {2, 3, 4, 5, 12}}, {"3D01", {2, 3, 4, 5, 12}}, {"3E00", {6}},          {"3F00", {5, 6}},
        {"4000", {5, 6}},          {"4100", {2, 3, 5}},        {"4200", {1, 6}},       {"4201", {1, 6}},
        {"4202", {1, 6}},          {"4300", {1, 2, 3, 5}},     {"4301", {1, 2, 3, 5}}, {"4400", {1, 5, 6}},
        {"4401", {1, 5, 6, 13}},   {"4600", {4, 6}},   {"4E00", {2, 3, 18}},       {"4F00", {18}},         {"5600", {2, 3, 5, 17}},
        {"5A00", {3, 4, 5}},       {"6000", {2, 3, 15}}};
    std::vector<sim::fault> faults;
    const auto found = errors.find(function);
    if (found == errors.end())
        return faults;
    for (const auto code : found->second)
        faults.push_back({0, sim::fault_kind::error, code});
    if (function != "4400" && function != "4401" && function != "6000")
        faults.push_back({0, sim::fault_kind::critical, 0});
    if (function == "3F00" || function == "4000")
        faults.push_back({0, sim::fault_kind::short_count, 0});
    if (function == "4000")
        faults.push_back({0, sim::fault_kind::zero_count, 0});
    return faults;
}

std::string fault_name(const sim::fault& f)
{
    switch (f.kind) {
    case sim::fault_kind::error:
        return std::to_string(f.code);
    case sim::fault_kind::short_count:
        return "short";
    case sim::fault_kind::zero_count:
        return "zero";
    case sim::fault_kind::critical:
        return "critical";
    }
    return "";
}

struct faulted_run {
    std::string name;
    const std::string* program;
    sim::scenario scenario;
    outcome clean;
    std::vector<fault_row> rows;
};

struct fault_point {
    const faulted_run* run;
    std::size_t call; // from 0
    sim::fault fault;
    outcome expected;
    std::string described;
};

void check_every_failed_call(const std::string& tool, const std::vector<faulted_run>& runs)
{
    std::vector<sim::result> clean(runs.size());
    test::run_in_parallel(runs.size(), [&](std::size_t i) { clean[i] = run_simulated(*runs[i].program, runs[i].scenario); });
    std::vector<fault_point> points;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].name);
        {
            SCOPED_TRACE("the clean run");
            expect_outcome(runs[i].scenario, runs[i].clean, clean[i]);
        }
        std::vector<bool> used(runs[i].rows.size());
        std::map<std::string, int> seen;
        for (std::size_t k = 0; k < clean[i].calls.size(); ++k) {
            const auto& call = clean[i].calls[k];
            const int nth = ++seen[call.function + " " + call.target];
            const auto faults = faults_of(call.function);
            if (faults.empty())
                continue;
            const std::string described = call.function + " " + std::to_string(nth) + " on " + call.target;
            for (const auto& f : faults) {
                const auto row = std::find_if(runs[i].rows.begin(), runs[i].rows.end(), [&](const fault_row& r) {
                    return r.function == call.function && r.target == call.target && (r.nth == 0 || r.nth == nth) &&
                           (r.faults.empty() || r.faults.count(fault_name(f)) > 0);
                });
                if (row == runs[i].rows.end()) {
                    ADD_FAILURE() << "no row says what " << fault_name(f) << " at " << described << " must give";
                    continue;
                }
                used[static_cast<std::size_t>(row - runs[i].rows.begin())] = true;
                sim::fault at = f;
                at.call = static_cast<long>(k + 1);
                points.push_back({&runs[i], k, at, row->failed, fault_name(f) + " at " + described});
            }
        }
        for (std::size_t r = 0; r < runs[i].rows.size(); ++r)
            if (!used[r])
                ADD_FAILURE() << "the clean run makes no call " << runs[i].rows[r].function << " "
                              << runs[i].rows[r].nth << " on " << runs[i].rows[r].target;
    }
    std::vector<sim::result> results(points.size());
    test::run_in_parallel(points.size(), [&](std::size_t i) {
        sim::scenario s = points[i].run->scenario;
        s.faults = {points[i].fault};
        results[i] = run_simulated(*points[i].run->program, s);
    });
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& point = points[i];
        SCOPED_TRACE(point.run->name + ": " + point.described);
        const std::size_t run = static_cast<std::size_t>(point.run - runs.data());
        const auto& before = clean[run].calls;
        const auto& calls = results[i].calls;
        const bool same_start =
            calls.size() > point.call && std::equal(before.begin(), before.begin() + static_cast<long>(point.call) + 1,
                                                    calls.begin(), [](const sim::call& a, const sim::call& b) {
                                                        return a.function == b.function && a.target == b.target;
                                                    });
        EXPECT_TRUE(same_start) << "the call failed is not the one meant";
        expect_outcome(point.run->scenario, point.expected, results[i]);
    }
    std::cout << tool << ": " << runs.size() << " kinds of run, " << points.size() << " failed calls\n";
}

// The checks at the start, which no failure can spoil: a standard handle
// wrongly taken as closed keeps what it is open on, since NUL opened for
// it lands on another handle and is closed again.
std::vector<fault_row> start_rows(const outcome& clean, const std::string& output = "handle 1 STDOUT")
{
    return {{"4400", "handle 0 CON", 1, clean}, {"4400", output, 1, clean}, {"4400", "handle 2 STDERR", 1, clean}};
}

// Standard error left cooked: the messages have no 0x1A.
std::vector<fault_row> raw_error_rows(const outcome& clean)
{
    return {{"4400", "handle 2 STDERR", 2, clean}, {"4401", "handle 2 STDERR", 1, clean}};
}

// The checks of opening a file to read.
std::vector<fault_row> open_rows(const std::string& name, const std::string& handle, const outcome& cannot_open,
                                 const outcome& clean)
{
    return {{"3D00", name, 1, cannot_open},
            {"4400", handle, 1, cannot_open},
            // Whether it is a folder: it opened as a file, so it is taken for one.
            {"4300", name, 1, clean},
            // What it is: without a key it is known by its handle.
            {"4400", handle, 2, clean},
            {"6000", name, 1, clean},
            {"4202", handle, 1, cannot_open},
            {"4200", handle, 1, cannot_open}};
}

std::vector<faulted_run> vaskel_runs()
{
    const std::string converted = model::conversion(small_list);
    faulted_run run{"VASKEL OLD.TXT NEW.CSV", &vaskel_program,
                    scenario_of(" OLD.TXT NEW.CSV", {{"C:\\OLD.TXT", small_list}}),
                    {0, "", "", {{"C:\\NEW.CSV", converted}}}, {}};
    const outcome cannot_open_old{1, "Can't open oldfile", "", {}};
    const outcome cannot_open_new{1, "Can't open newfile", "", {}};
    const outcome cannot_write{1, "Can't write newfile", "", {{"C:\\NEW.CSV", ""}}};
    const std::string old_handle = "handle 5 C:\\OLD.TXT";
    const std::string new_handle = "handle 6 C:\\NEW.CSV";
    run.rows = start_rows(run.clean);
    const auto raw = raw_error_rows(run.clean);
    run.rows.insert(run.rows.end(), raw.begin(), raw.end());
    // vaskel writes nothing to standard output.
    run.rows.push_back({"4400", "handle 1 STDOUT", 2, run.clean});
    run.rows.push_back({"4401", "handle 1 STDOUT", 1, run.clean});
    const auto open = open_rows("OLD.TXT", old_handle, cannot_open_old, run.clean);
    run.rows.insert(run.rows.end(), open.begin(), open.end());
    run.rows.insert(run.rows.end(), {
        // The old file's identity, for the check that the two are apart.
        {"4400", old_handle, 3, cannot_open_old},
        // A new file that is not there yet: any other failure than that
        // may hide the old file itself.
        {"3D00", "NEW.CSV", 1, run.clean, {"2", "3"}},
        {"3D00", "NEW.CSV", 1, cannot_open_new},
        {"3C00", "NEW.CSV", 1, cannot_open_new},
        // The new file left cooked, were it a device; and its key.
        {"4400", new_handle, 0, run.clean},
        {"6000", "NEW.CSV", 1, run.clean},
        // Whether the old file is a stream: only a regular file counts.
        {"4400", old_handle, 4, run.clean},
        // A short read is read on.
        {"3F00", old_handle, 1, run.clean, {"short"}},
        {"3F00", old_handle, 1, {1, "Can't read oldfile", "", {{"C:\\NEW.CSV", ""}}}},
        {"4000", new_handle, 1, {1, "Can't write newfile", "", {{"C:\\NEW.CSV", converted.substr(0, 16)}}},
         {"short"}},
        {"4000", new_handle, 1, cannot_write},
        {"3E00", old_handle, 1, run.clean},
        {"3E00", new_handle, 1, {1, "Can't write newfile", "", {{"C:\\NEW.CSV", converted}}}},
    });
    std::vector<faulted_run> runs = {run};
    run.name = "VASKEL OLD.TXT NEW.CSV, where NEW.CSV holds a file to be emptied";
    run.scenario.entries.push_back({"C:\\NEW.CSV", sim::entry{false, 0x20, "keep me\r\n"}});
    std::erase_if(run.rows, [&](const fault_row& row) {
        return (row.function == "3E00" && row.target == new_handle) || (row.function == "6000" && row.target == "NEW.CSV");
    });
    // The check that the new file is apart opens it first, on the handle
    // that the new file is then made on.  A name that opens but whose
    // file cannot be told may be the old file's: nothing is written.
    run.rows.insert(run.rows.begin(), {
        {"4400", new_handle, 1, cannot_open_new},
        {"6000", "NEW.CSV", 1, cannot_open_new},
        {"4300", "NEW.CSV", 1, run.clean},
        {"3E00", new_handle, 1, run.clean},
        {"6000", "NEW.CSV", 2, run.clean},
        {"3E00", new_handle, 2, {1, "Can't write newfile", "", {{"C:\\NEW.CSV", converted}}}},
    });
    runs.push_back(run);

    // NEW on another drive, which may be OLD's folder under another
    // letter: the conversion goes into a file of its own in NEW's folder,
    // which takes NEW's place only once it is whole; on any failure NEW
    // is kept as it was, and the file aside is gone.
    {
        const std::string keep = "keep me\r\n";
        faulted_run aside{"VASKEL C:\\OLD.TXT E:\\NEW.CSV, NEW.CSV there, E: a second name of C:",
                          &vaskel_program, scenario_of(" C:\\OLD.TXT E:\\NEW.CSV", {{"C:\\OLD.TXT", small_list},
                                                                                  {"C:\\NEW.CSV", keep}}),
                          {0, "", "", {{"C:\\NEW.CSV", converted}}}, {}};
        aside.scenario.mounts = {{'E', 'C'}};
        const outcome kept{1, "Can't open newfile", "", {}};
        const outcome unwritten{1, "Can't write newfile", "", {}};
        const std::string old_at = "handle 5 C:\\OLD.TXT";
        const std::string probed = "handle 6 C:\\NEW.CSV";
        const std::string written = "handle 6 C:\\00001F3A";
        aside.rows = start_rows(aside.clean);
        const auto aside_raw = raw_error_rows(aside.clean);
        aside.rows.insert(aside.rows.end(), aside_raw.begin(), aside_raw.end());
        aside.rows.push_back({"4400", "handle 1 STDOUT", 2, aside.clean});
        aside.rows.push_back({"4401", "handle 1 STDOUT", 1, aside.clean});
        const auto opened = open_rows("C:\\OLD.TXT", old_at, cannot_open_old, aside.clean);
        aside.rows.insert(aside.rows.end(), opened.begin(), opened.end());
        aside.rows.insert(aside.rows.end(), {
            {"4400", old_at, 3, cannot_open_old},
            // Told that NEW is not there, vaskel writes it directly.
            {"3D00", "E:\\NEW.CSV", 1, aside.clean, {"2", "3"}},
            {"3D00", "E:\\NEW.CSV", 1, kept},
            {"4400", probed, 1, kept},
            {"6000", "E:\\NEW.CSV", 1, kept},
            {"4300", "E:\\NEW.CSV", 1, aside.clean},
            {"3E00", probed, 1, aside.clean},
            // Whether NEW can be written, before anything is.
            {"3D01", "E:\\NEW.CSV", 1, kept},
            {"3E00", probed, 2, kept},
            {"6000", "E:\\NEW.CSV", 2, kept},
            {"5A00", "E:\\", 1, kept},
            {"4400", old_at, 4, aside.clean},
            {"3F00", old_at, 1, aside.clean, {"short"}},
            {"3F00", old_at, 1, {1, "Can't read oldfile", "", {}}},
            {"4000", written, 1, unwritten},
            {"3E00", old_at, 1, aside.clean},
            {"3E00", written, 1, unwritten},
            {"4100", "E:\\NEW.CSV", 1, unwritten},
            // NEW is gone then, and the conversion is kept under the
            // unique name.
            {"5600", "E:\\00001F3A E:\\NEW.CSV", 1,
             {1, "Can't write newfile", "", {{"C:\\00001F3A", converted}}, {"C:\\NEW.CSV"}}},
        });
        runs.push_back(aside);
    }

    // Standard input closed: NUL takes its handle, or, where it cannot be
    // opened, the old file does, which does no harm.
    faulted_run closed = runs.front();
    closed.name = "VASKEL OLD.TXT NEW.CSV, handle 0 closed";
    closed.scenario.closed = {0};
    closed.rows.front() = {"4400", "handle 0", 1, closed.clean};
    closed.rows.push_back({"3D00", "NUL", 1, closed.clean});
    runs.push_back(closed);

    // All three standard handles closed: NUL takes each, open to read, so
    // that no message can be written.  Where NUL cannot be had for
    // standard input or output, vaskel, which reads and writes neither,
    // goes on; for standard error the run ends at once, with nothing made.
    faulted_run all_closed = runs.front();
    all_closed.name = "VASKEL OLD.TXT NEW.CSV, handles 0, 1 and 2 closed";
    all_closed.scenario.closed = {0, 1, 2};
    all_closed.scenario.devices.clear();
    std::erase_if(all_closed.rows, [](const fault_row& row) {
        return row.target.find("STDOUT") != std::string::npos || row.target.find("STDERR") != std::string::npos ||
               row.target == "handle 0 CON";
    });
    for (auto& row : all_closed.rows)
        row.failed.err.clear();
    all_closed.rows.insert(all_closed.rows.begin(), {
        {"4400", "handle 0", 1, all_closed.clean},
        {"3D00", "NUL", 1, all_closed.clean},
        {"4400", "handle 1", 1, all_closed.clean},
        {"3D00", "NUL", 2, all_closed.clean},
        {"4400", "handle 2", 1, all_closed.clean},
        {"3D00", "NUL", 3, {1, "", "", {}}},
        {"4400", "handle 1 NUL", 0, all_closed.clean},
        {"4401", "handle 1 NUL", 0, all_closed.clean},
        {"4400", "handle 2 NUL", 0, all_closed.clean},
        {"4401", "handle 2 NUL", 0, all_closed.clean},
    });
    runs.push_back(all_closed);

    // A device: it has no size to stop at, and its data ends where a read
    // gives none.
    const std::string nothing = model::conversion("");
    faulted_run device{"VASKEL CON NEW.CSV", &vaskel_program, scenario_of(" CON NEW.CSV", {}),
                       {0, "", "", {{"C:\\NEW.CSV", nothing}}}, {}};
    const std::string console_handle = "handle 5 CON";
    device.rows = start_rows(device.clean);
    const auto device_raw = raw_error_rows(device.clean);
    device.rows.insert(device.rows.end(), device_raw.begin(), device_raw.end());
    device.rows.insert(device.rows.end(), {
        {"4400", "handle 1 STDOUT", 2, device.clean},
        {"4401", "handle 1 STDOUT", 1, device.clean},
        {"3D00", "CON", 1, cannot_open_old},
        {"4400", console_handle, 1, cannot_open_old},
        // Not told it is a device, it is keyed by its true name.
        {"4400", console_handle, 2, device.clean},
        {"4400", console_handle, 3, cannot_open_old},
        {"3D00", "NEW.CSV", 1, device.clean, {"2", "3"}},
        {"3D00", "NEW.CSV", 1, cannot_open_new},
        {"3C00", "NEW.CSV", 1, cannot_open_new},
        {"4400", new_handle, 0, device.clean},
        {"6000", "NEW.CSV", 1, device.clean},
        {"4400", console_handle, 4, device.clean},
        // A short read of no bytes is the end of the data all the same.
        {"3F00", console_handle, 1, device.clean, {"short"}},
        {"3F00", console_handle, 1, {1, "Can't read oldfile", "", {{"C:\\NEW.CSV", ""}}}},
        {"4000", new_handle, 1, {1, "Can't write newfile", "", {{"C:\\NEW.CSV", nothing.substr(0, 1)}}}, {"short"}},
        {"4000", new_handle, 1, cannot_write},
        {"3E00", console_handle, 1, device.clean},
        {"3E00", new_handle, 1, {1, "Can't write newfile", "", {{"C:\\NEW.CSV", nothing}}}},
    });
    runs.push_back(device);
    return runs;
}

TEST(DosSimulation, EveryFailedCallGivesTheVaskelUserItsMessageAndLeavesTheFilesAsPromised)
{
    check_every_failed_call("vaskel", vaskel_runs());
}

// A second name of the old file that opens but whose true name DOS does
// not give, or whose device information fails: taken for no file, it
// would be created over the old one.
TEST(DosSimulation, KeepsTheOldFileWhereWhatASecondNameOfItIsCannotBeTold)
{
    const sim::scenario clean = scenario_of(" OLD.TXT .\\OLD.TXT", {{"C:\\OLD.TXT", small_list}});
    const sim::result run = run_simulated(vaskel_program, clean);
    expect_outcome(clean, {1, "Can't open newfile: same file as oldfile", "", {}}, run);
    std::vector<simulated_case> cases;
    for (std::size_t k = 0; k < run.calls.size(); ++k) {
        const auto& call = run.calls[k];
        const bool probe_keys = call.function == "6000" && call.target == ".\\OLD.TXT";
        const bool probe_device = call.function == "4400" && call.target == "handle 6 C:\\OLD.TXT";
        if (!probe_keys && !probe_device)
            continue;
        for (const std::uint16_t code : probe_keys ? std::vector<std::uint16_t>{2, 3, 15} : std::vector<std::uint16_t>{1, 5, 6}) {
            sim::scenario faulted = clean;
            faulted.faults = {{static_cast<long>(k + 1), sim::fault_kind::error, code}};
            cases.push_back({call.function + " on " + call.target + " failing with " + std::to_string(code),
                             &vaskel_program, faulted, {1, "Can't open newfile", "", {}}});
        }
    }
    ASSERT_EQ(cases.size(), 6u) << "the check of the new file's name makes one call of each";
    run_cases(cases);
}

std::vector<faulted_run> csvlist_runs()
{
    const std::string csv = model::conversion(small_list);
    const std::string listed = model::listing(csv);
    faulted_run run{"CSVLIST ITEMS.CSV", &csvlist_program, scenario_of(" ITEMS.CSV", {{"C:\\ITEMS.CSV", csv}}),
                    {0, "", listed, {}}, {}};
    const outcome cannot_open{1, "cannot open ITEMS.CSV\r\n", "", {}};
    const outcome cannot_write{1, cannot_write_output, "", {}};
    const std::string handle = "handle 5 C:\\ITEMS.CSV";
    run.rows = start_rows(run.clean);
    const auto raw = raw_error_rows(run.clean);
    run.rows.insert(run.rows.end(), raw.begin(), raw.end());
    // A listing has no 0x1A, which a cooked console would stop at.
    run.rows.push_back({"4400", "handle 1 STDOUT", 2, run.clean});
    run.rows.push_back({"4401", "handle 1 STDOUT", 1, run.clean});
    const auto open = open_rows("ITEMS.CSV", handle, cannot_open, run.clean);
    run.rows.insert(run.rows.end(), open.begin(), open.end());
    run.rows.insert(run.rows.end(), {
        {"4400", handle, 3, cannot_open},
        // What standard output is: where it cannot be told, it may be the
        // file itself.
        {"4400", "handle 1 STDOUT", 3, cannot_write},
        {"4400", handle, 4, run.clean},
        {"3F00", handle, 1, run.clean, {"short"}},
        {"3F00", handle, 1, {1, "cannot read ITEMS.CSV\r\n", model::listing(""), {}}},
        // A device that takes part of a write is given the rest.
        {"4000", "handle 1 STDOUT", 1, run.clean, {"short"}},
        {"4000", "handle 1 STDOUT", 1, cannot_write},
        {"3E00", handle, 1, run.clean},
        {"3E00", "handle 1 STDOUT", 1, {1, cannot_write_output, listed, {}}},
    });
    faulted_run into_file{"CSVLIST ITEMS.CSV > OUT.TXT", &csvlist_program, run.scenario,
                          {0, "", "", {{"C:\\OUT.TXT", listed}}}, {}};
    into_file.scenario.devices.erase(into_file.scenario.devices.begin());
    into_file.scenario.entries.push_back({"C:\\OUT.TXT", sim::entry{false, 0x20, ""}});
    into_file.scenario.files_open = {{1, "C:\\OUT.TXT"}};
    const std::string output = "handle 1 C:\\OUT.TXT";
    into_file.rows = start_rows(into_file.clean, output);
    const auto into_file_raw = raw_error_rows(into_file.clean);
    into_file.rows.insert(into_file.rows.end(), into_file_raw.begin(), into_file_raw.end());
    // A file is written as it is, raw or not.
    into_file.rows.push_back({"4400", output, 2, into_file.clean});
    const auto opened = open_rows("ITEMS.CSV", handle, cannot_open, into_file.clean);
    into_file.rows.insert(into_file.rows.end(), opened.begin(), opened.end());
    into_file.rows.insert(into_file.rows.end(), {
        {"4400", handle, 3, cannot_open},
        {"4400", output, 3, cannot_write},
        {"4400", handle, 4, into_file.clean},
        {"3F00", handle, 1, into_file.clean, {"short"}},
        {"3F00", handle, 1, {1, "cannot read ITEMS.CSV\r\n", "", {{"C:\\OUT.TXT", model::listing("")}}}},
        // Half is written, and the disk is full.
        {"4000", output, 1, {1, cannot_write_output, "", {{"C:\\OUT.TXT", listed.substr(0, listed.size() / 2)}}},
         {"short"}},
        {"4000", output, 1, cannot_write},
        {"3E00", handle, 1, into_file.clean},
        {"3E00", output, 1, {1, cannot_write_output, "", {{"C:\\OUT.TXT", listed}}}},
    });
    return {run, into_file};
}

TEST(DosSimulation, EveryFailedCallGivesTheCsvlistUserItsMessageAndLeavesTheFilesAsPromised)
{
    check_every_failed_call("csvlist", csvlist_runs());
}

std::vector<faulted_run> lbllist_runs()
{
    const std::string a = tables::with_field("one\x1a" "1\0"s);
    const std::string b = tables::with_field("two");
    const std::string listed = "A.LBL\tone\x1a" "1\r\nB.LBL\ttwo\r\n";
    faulted_run run{"LBLLIST *.LBL", &lbllist_program,
                    scenario_of(" *.LBL", {{"C:\\A.LBL", a}, {"C:\\B.LBL", b}}), {0, "", listed, {}}, {}};
    const std::string without_a = "A.LBL\t\r\nB.LBL\ttwo\r\n";
    const std::string cannot_list_every_match = "cannot list every match of *.LBL\r\n";
    const std::string without_b = "A.LBL\tone\x1a" "1\r\nB.LBL\t\r\n";
    run.rows = start_rows(run.clean);
    const auto raw = raw_error_rows(run.clean);
    run.rows.insert(run.rows.end(), raw.begin(), raw.end());
    run.rows.insert(run.rows.end(), {
        // Standard output left cooked: the label's 0x1A ends the write
        // there, and the rest is not written.
        {"4400", "handle 1 STDOUT", 2, {1, cannot_write_output, "A.LBL\tone", {}}},
        {"4401", "handle 1 STDOUT", 1, {1, cannot_write_output, "A.LBL\tone", {}}},
        // A search that finds nothing lists the pattern as it stands; one
        // that fails says so, and ends with errorlevel 1.
        {"4E00", "*.LBL", 1, {0, "", "*.LBL\t\r\n", {}}, {"2", "3", "18"}},
        {"4E00", "*.LBL", 1, {1, cannot_list_every_match, "*.LBL\t\r\n", {}}},
        // No more files ends the list there.
        {"4F00", "", 1, {0, "", "A.LBL\tone\x1a" "1\r\n", {}}, {"18"}},
        {"4F00", "", 1, {1, cannot_list_every_match, "A.LBL\tone\x1a" "1\r\n", {}}},
        {"4F00", "", 2, run.clean, {"18"}},
        {"4F00", "", 2, {1, cannot_list_every_match, listed, {}}},
    });
    for (const auto& [name, without] : {std::pair{"A.LBL", without_a}, std::pair{"B.LBL", without_b}}) {
        const std::string handle = "handle 5 C:\\"s + name;
        const outcome unread{0, "", without, {}};
        const auto open = open_rows(name, handle, unread, run.clean);
        run.rows.insert(run.rows.end(), open.begin(), open.end());
        run.rows.insert(run.rows.end(), {
            // Whether it is a stream, which cannot seek.
            {"4400", handle, 3, unread},
            {"4400", handle, 4, unread},
            {"4200", handle, 2, unread},
            {"3F00", handle, 1, run.clean, {"short"}},
            {"3F00", handle, 1, unread},
            {"3E00", handle, 1, run.clean},
        });
    }
    run.rows.insert(run.rows.end(), {
        // A device that takes part of a write is given the rest.
        {"4000", "handle 1 STDOUT", 1, run.clean, {"short"}},
        {"4000", "handle 1 STDOUT", 1, {1, cannot_write_output, "", {}}},
        {"3E00", "handle 1 STDOUT", 1, {1, cannot_write_output, listed, {}}},
    });
    faulted_run unreadable{"LBLLIST MISSING SUB NUL", &lbllist_program, scenario_of(" MISSING SUB NUL", {}),
                           {0, "", "MISSING\t\r\nSUB\t\r\nNUL\t\r\n", {}}, {}};
    unreadable.scenario.entries.push_back({"C:\\SUB", sim::entry{true, 0x10, {}}});
    // Whatever fails in reading a name, its label is empty, as it is.
    unreadable.rows = start_rows(unreadable.clean);
    const auto unreadable_raw = raw_error_rows(unreadable.clean);
    unreadable.rows.insert(unreadable.rows.end(), unreadable_raw.begin(), unreadable_raw.end());
    unreadable.rows.insert(unreadable.rows.end(), {
        {"4400", "handle 1 STDOUT", 2, unreadable.clean},
        {"4401", "handle 1 STDOUT", 1, unreadable.clean},
        {"3D00", "MISSING", 1, unreadable.clean},
        {"3D00", "SUB", 1, unreadable.clean},
        {"3D00", "NUL", 1, unreadable.clean},
        {"4400", "handle 5 NUL", 0, unreadable.clean},
        {"3E00", "handle 5 NUL", 1, unreadable.clean},
        {"4000", "handle 1 STDOUT", 1, unreadable.clean, {"short"}},
        {"4000", "handle 1 STDOUT", 1, {1, cannot_write_output, "", {}}},
        {"3E00", "handle 1 STDOUT", 1, {1, cannot_write_output, unreadable.clean.out, {}}},
    });
    return {run, unreadable};
}

TEST(DosSimulation, EveryFailedCallGivesTheLbllistUserItsListAndItsStatus)
{
    check_every_failed_call("lbllist", lbllist_runs());
}

} // namespace
} // namespace todo
