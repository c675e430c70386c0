#pragma once
// A DOS simulated on the host, for the DOS programs' own start-up, system
// layer, wildcards and C library, built for Linux with TODO_DOS_SIMULATED
// (tests/dos_simulation.cpp).  A program of it is started as
//     PROGRAM SCENARIO RESULT
// and takes from the file SCENARIO what its DOS holds, writing into RESULT,
// as it ends, what that DOS then holds and every call it was asked.  The
// test side (tests/dos_simulation_test.cpp) writes the one and reads the
// other with the functions here.
//
// A scenario, line by line; a count n is followed by a line feed and n
// bytes, then a line feed:
//     tail n              the command tail, without its CR; past 127
//                         bytes, its length byte says n all the same
//     environment n       the environment's bytes, the program's path
//                         after them (none: segment 0); else one of
//                         COMSPEC and PATH, and C:\PROGRAM.EXE
//     folder PATH         a folder, named as C:\SUB
//     file ATTR PATH n    a file with its attribute (hex) and bytes
//     mount E C           drive E: is the same tree as C:
//     room n              free bytes on the disk (else no limit)
//     handle H closed     handle H (0 to 4) closed at the start
//     handle H device INFO NAME
//                         handle H on a device with IOCTL information INFO
//                         (hex), whose output is kept as NAME
//     handle H file PATH  handle H on the file PATH, to write at its end
//                         (as COMMAND.COM leaves it for >>)
//     folders-open        a folder opens as a file does (as DOSBox lets it)
//     fail K error CODE   the K-th call fails with the error CODE
//     fail K short        the K-th call, a read or write, moves half its
//                         bytes; after a write, the disk is full
//     fail K zero         the K-th call, a write, writes nothing; the disk
//                         is then full
//     fail K critical     the K-th call meets a critical error
//     break K             DOS calls the int 23h handler before the K-th call

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace todo::dos_simulation {

struct entry {
    bool folder = false;
    std::uint8_t attribute = 0;
    std::string bytes;
};

enum class fault_kind { error, short_count, zero_count, critical };

struct fault {
    long call = 0; // from 1
    fault_kind kind = fault_kind::error;
    std::uint16_t code = 0;
};

struct device_handle {
    int handle = 0;
    std::uint16_t information = 0;
    std::string name;
};

struct scenario {
    std::string tail;
    std::optional<std::string> environment;
    // By name as C:\SUB\FILE.TXT, in the order a search finds them.
    std::vector<std::pair<std::string, entry>> entries;
    std::vector<std::pair<char, char>> mounts;
    std::optional<std::uint64_t> room;
    std::vector<int> closed;
    std::vector<device_handle> devices;
    std::vector<std::pair<int, std::string>> files_open;
    bool folders_open = false;
    std::vector<fault> faults;
    std::optional<long> break_at;
};

// One call of DOS: its function (AH, with AL where it picks a
// subfunction: 4400, 3D00) and what it acts on, a name or a handle.
struct call {
    std::string function;
    std::string target;
};

struct result {
    int status = -1;
    std::vector<call> calls;
    std::map<std::string, entry> entries;
    std::map<std::string, std::string> device_output;
    // What went wrong beyond what DOS reports: a call DOS does not have,
    // a critical error with no handler, an address not handed out.
    std::vector<std::string> troubles;
};

void write_scenario(const std::string& path, const scenario& s);
scenario read_scenario(const std::string& path);
void write_result(const std::string& path, const result& r);
result read_result(const std::string& path);

} // namespace todo::dos_simulation
