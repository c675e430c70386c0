// The simulated DOS: what dos/dos_calls.hpp declares for a build with
// TODO_DOS_SIMULATED, and the host's main, which sets up the DOS of a
// scenario, starts the DOS program as DOS would (the PSP, its command
// tail and its environment) and writes the result as the program ends.
// Files and folders are kept in memory; a name is found as MS-DOS finds
// it (upper case, each part cut to 8.3, a trailing dot dropped, devices
// in every folder), and function 60h gives the true name as typed but
// made whole (DOSBox's form, which keeps what MS-DOS would cut).

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos_calls.hpp"
#include "dos_simulation.hpp"

// Runs a DOS program inside a host process, with its drives, handles and memory areas held in one
// machine object that every call works on through the_machine. main reads the scenario, start lays
// out handles, PSP and environment, and control then passes to the program for good. Each DOS call
// the program makes arrives at call_dos, which numbers and records it, applies a break or fault
// planned for that number, and otherwise lets carry_out choose a handler by AH. Handlers answer as
// DOS does: true, or false with an error code in AX. Only end_program leaves, writing the result
// before the process exits.
extern "C" [[noreturn]] void todo_dos_start(std::uint32_t psp);

namespace todo::dos {
namespace {

namespace sim = dos_simulation;

// DOS error codes.
constexpr std::uint16_t invalid_function = 1;
constexpr std::uint16_t file_not_found = 2;
constexpr std::uint16_t path_not_found = 3;
constexpr std::uint16_t too_many_open_files = 4;
constexpr std::uint16_t access_denied = 5;
constexpr std::uint16_t invalid_handle = 6;
constexpr std::uint16_t invalid_data = 13;
constexpr std::uint16_t invalid_drive = 15;
constexpr std::uint16_t not_same_device = 17;
constexpr std::uint16_t no_more_files = 18;
constexpr std::uint16_t failed_on_critical_error = 83;

constexpr std::uint8_t read_only = 0x01;
constexpr std::uint8_t hidden = 0x02;
constexpr std::uint8_t system_file = 0x04;
constexpr std::uint8_t directory = 0x10;
constexpr std::uint8_t archive = 0x20;

// Bits of the information word that function 44h reads and sets. A file keeps its drive number in
// the low bits with not_written above it, so a fresh file on C: has 2 | 0x40 = 0x42, and 0x02 once
// it has been written.
constexpr std::uint16_t is_device = 0x80;
constexpr std::uint16_t is_raw = 0x20;
constexpr std::uint16_t not_written = 0x40;

// These segments are made-up numbers that need only differ from each other. far_byte compares
// against the first two to choose which buffer to read; nothing is stored behind the data segment.
constexpr std::uint16_t psp_segment = 0x1000;
constexpr std::uint16_t environment_segment = 0x0f00;
constexpr std::uint16_t the_data_segment = 0x2000;

constexpr int handle_count = 20;

// What a handle stands for. A file is held by its stored name and looked up again at each call, so
// a rename must correct the handles and an erase leaves them with nothing to find. The members are
// filled by position in several places, so their order matters.
struct open_file {
    bool device = false;
    std::string name;   // the file, as C:\SUB\FILE.TXT
    std::string output; // the device's, where its output is kept
    std::uint16_t information = 0;
    // 0 is reading only, 1 writing only and 2 both; read refuses 1 and write refuses 0.
    std::uint8_t access = 0;
    std::uint32_t at = 0;
};

// A snapshot of the matches taken by find_first. Files made later do not join it, and next is the
// index of the name to report on the next call.
struct search {
    std::vector<std::string> found; // names of the folder, in order
    std::size_t next = 0;
};

struct machine {
    sim::scenario scenario;
    std::string result_path;
    sim::result result;
    // A vector rather than a map, because find_first reports names in the order they were made.
    // Adding or erasing an entry may move the others, so pointers from find do not outlive such a
    // change.
    std::vector<std::pair<std::string, sim::entry>> entries; // in their order
    std::array<std::optional<open_file>, handle_count> handles;
    // Searches are never removed: a search's index here is the number kept in the program's
    // transfer area, and it has to stay valid while the program may still call 4Fh.
    std::vector<search> searches;
    // Host pointers do not fit the 16-bit registers, so an offset in this simulation is an index
    // into this table. Index 0 is never handed out and stands for no address.
    std::array<const void*, 256> addresses{};
    std::size_t next_address = 1;
    char* transfer_area = nullptr;
    std::map<int, const void*> vectors;
    // Bytes that files may still grow by; without a value the disk has no limit. Writing over
    // bytes already in a file takes none of it.
    std::optional<std::uint64_t> room;
    std::array<std::uint8_t, 0x200> psp{};
    std::vector<std::uint8_t> environment;
    long calls = 0;
    unsigned temporary_names = 0x1f3a;
};

// Set by main before anything else runs; the functions here use it without a check.
machine* the_machine = nullptr;

// Only a to z are changed; bytes above 0x7f stay as they are.
std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A name parsed as DOS parses it.
struct parsed_name {
    char drive = 'C';                // as typed, or the current one
    char tree = 'C';                 // the drive it is a tree of
    std::vector<std::string> typed;  // its parts, upper-cased, . and .. gone
    std::vector<std::string> stored; // the same, as DOS stores them (8.3)
    bool device = false;
    bool wildcard = false;
};

// The extension is ignored, so NUL.TXT is the device NUL. The part must already be in upper case.
bool is_device_name(const std::string& part)
{
    const std::string base = part.substr(0, part.find('.'));
    for (const char* name : {"CON", "NUL", "AUX", "PRN", "LPT1", "LPT2", "COM1", "COM2", "CLOCK$"})
        if (base == name)
            return true;
    return false;
}

// The 8.3 form: the name before the first dot cut to 8 characters, the
// extension to 3, a dot that has no extension after it dropped.
std::optional<std::string> stored_form(const std::string& part)
{
    const auto dot = part.find('.');
    std::string base = part.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : part.substr(dot + 1);
    // A name that starts with a dot, or has two dots, is refused rather than cut.
    // LONGFILENAME.TEXT becomes LONGFILE.TEX, and FILE. becomes FILE.
    if (base.empty() || extension.find('.') != std::string::npos)
        return std::nullopt;
    for (const char c : part)
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr("\"+,;=[]|<>:", c) != nullptr)
            return std::nullopt;
    base.resize(std::min<std::size_t>(base.size(), 8));
    extension.resize(std::min<std::size_t>(extension.size(), 3));
    return extension.empty() ? base : base + "." + extension;
}

// Several letters may lead to one tree, so that the same file can be reached by two drives. Stored
// names use the tree and not the letter; 0 means there is no such drive.
char tree_of(char drive)
{
    if (drive == 'C')
        return 'C';
    for (const auto& [letter, tree] : the_machine->scenario.mounts)
        if (letter == drive)
            return tree;
    return 0;
}

// Nothing, with the error, for a name DOS cannot take.
std::optional<parsed_name> parse(const std::string& given, std::uint16_t& error)
{
    parsed_name name;
    std::string rest = upper(given);
    if (rest.size() >= 2 && rest[1] == ':') {
        name.drive = rest[0];
        rest = rest.substr(2);
    }
    name.tree = tree_of(name.drive);
    if (name.tree == 0) {
        error = invalid_drive;
        return std::nullopt;
    }
    if (rest.empty()) {
        error = path_not_found;
        return std::nullopt;
    }
    std::size_t from = 0;
    if (rest[0] == '\\' || rest[0] == '/')
        from = 1;
    while (from <= rest.size()) {
        const std::size_t end = std::min(rest.find_first_of("\\/", from), rest.size());
        const std::string part = rest.substr(from, end - from);
        from = end + 1;
        if (part.empty()) {
            error = path_not_found;
            return std::nullopt;
        }
        if (part == ".")
            continue;
        if (part == "..") {
            if (name.typed.empty()) {
                error = path_not_found;
                return std::nullopt;
            }
            name.typed.pop_back();
            name.stored.pop_back();
            continue;
        }
        if (part.find_first_of("*?") != std::string::npos)
            name.wildcard = true;
        const auto stored = stored_form(part);
        if (!stored) {
            error = path_not_found;
            return std::nullopt;
        }
        name.typed.push_back(part);
        name.stored.push_back(*stored);
    }
    if (name.typed.empty()) {
        error = path_not_found;
        return std::nullopt;
    }
    // Only the last part is tested, and the folders before it are not looked up here, so a device
    // is found in any folder, even one that does not exist.
    name.device = is_device_name(name.stored.back());
    return name;
}

// Joins the first count parts; a count of 0 gives the drive alone, such as C:, which is how the
// root is written throughout.
std::string joined(char tree, const std::vector<std::string>& parts, std::size_t count)
{
    std::string name = std::string(1, tree) + ":";
    for (std::size_t i = 0; i < count; ++i)
        name += "\\" + parts[i];
    return name;
}

std::string stored_name(const parsed_name& name)
{
    return joined(name.tree, name.stored, name.stored.size());
}

std::string folder_of(const parsed_name& name)
{
    return joined(name.tree, name.stored, name.stored.size() - 1);
}

// Compares names exactly, so the caller must pass the stored form: upper case, 8.3, with the
// tree's letter. The pointer is good only until entries are added or erased.
sim::entry* find(const std::string& name)
{
    for (auto& [stored, e] : the_machine->entries)
        if (stored == name)
            return &e;
    return nullptr;
}

bool folder_exists(const std::string& name)
{
    // Two characters are a drive and its colon: the root exists without an entry of its own. Any
    // other folder needs one.
    if (name.size() == 2)
        return true;
    const sim::entry* const e = find(name);
    return e != nullptr && e->folder;
}

std::string text_at(const void* address)
{
    return address != nullptr ? std::string(static_cast<const char*>(address)) : std::string();
}

// Turns an offset back into the pointer given to offset_of. A zero, out-of-range or empty one is
// recorded as a trouble and gives null, so the test can report the mistake instead of the process
// crashing on it.
const void* address_of(std::uint16_t offset)
{
    machine& m = *the_machine;
    if (offset == 0 || offset >= m.addresses.size() || m.addresses[offset] == nullptr) {
        m.result.troubles.push_back("an offset not handed out: " + std::to_string(offset));
        return nullptr;
    }
    return m.addresses[offset];
}

char* writable_address_of(std::uint16_t offset)
{
    return static_cast<char*>(const_cast<void*>(address_of(offset)));
}

std::string handle_target(int handle)
{
    const machine& m = *the_machine;
    std::string target = "handle " + std::to_string(handle);
    if (handle >= 0 && handle < handle_count && m.handles[static_cast<std::size_t>(handle)]) {
        const auto& file = *m.handles[static_cast<std::size_t>(handle)];
        target += " " + (file.device ? file.output : file.name);
    }
    return target;
}

// Null for a number past the table or a closed handle, which callers turn into invalid_handle. The
// handle comes straight from a register, so it is unsigned and only the upper bound needs a test.
open_file* file_of(std::uint16_t handle)
{
    if (handle >= handle_count || !the_machine->handles[handle])
        return nullptr;
    return &*the_machine->handles[handle];
}

// The lowest handle free, as DOS gives them.
std::optional<int> free_handle()
{
    for (int h = 0; h < handle_count; ++h)
        if (!the_machine->handles[static_cast<std::size_t>(h)])
            return h;
    return std::nullopt;
}

std::string device_output_name(const std::string& device)
{
    return device;
}

// None of these words has the raw bit, so a device starts cooked and its writes stop at a Ctrl-Z
// until the program sets that bit with 4401h or the scenario gives another word.
std::uint16_t device_information_of(const std::string& device)
{
    if (device == "CON")
        return 0xd3;
    if (device == "NUL")
        return 0x84;
    if (device == "CLOCK$")
        return 0xc8;
    return 0x80;
}

bool fail(registers& r, std::uint16_t error)
{
    r.ax = error;
    return false;
}

std::uint16_t high(std::uint16_t word)
{
    return static_cast<std::uint16_t>(word >> 8);
}

std::uint16_t low(std::uint16_t word)
{
    return static_cast<std::uint16_t>(word & 0xff);
}

// Opens `name` on a handle: `create` empties it or makes it.
bool open_name(registers& r, const std::string& given, bool create, std::uint8_t access, std::uint8_t attribute)
{
    machine& m = *the_machine;
    std::uint16_t error = 0;
    const auto name = parse(given, error);
    // parse reports a bad drive as such, but this call answers path_not_found for it; the other
    // calls on names translate the error in the same way, apart from true_name and find_first.
    if (!name)
        return fail(r, error == invalid_drive ? path_not_found : error);
    if (name->wildcard)
        return fail(r, create ? path_not_found : file_not_found);
    // The handle is looked for early but its lack is reported later: errors about the name come
    // first, and a file is not emptied or made when there is no handle to give it.
    const auto handle = free_handle();
    if (name->device) {
        if (!handle)
            return fail(r, too_many_open_files);
        const std::string device = name->stored.back().substr(0, name->stored.back().find('.'));
        m.handles[static_cast<std::size_t>(*handle)] =
            open_file{true, {}, device_output_name(device), device_information_of(device), access, 0};
        r.ax = static_cast<std::uint16_t>(*handle);
        return true;
    }
    if (!folder_exists(folder_of(*name)))
        return fail(r, path_not_found);
    const std::string stored = stored_name(*name);
    sim::entry* e = find(stored);
    // A folder is refused, except for a plain open when the scenario's folders_open is set;
    // creating over a folder fails either way.
    if (e != nullptr && e->folder && !(m.scenario.folders_open && !create))
        return fail(r, access_denied);
    if (create) {
        // Creating would empty the file, so a read-only, hidden or system file is refused. A plain
        // open refuses only read-only files, and only when writing is asked for.
        if (e != nullptr && (e->attribute & (read_only | hidden | system_file)) != 0)
            return fail(r, access_denied);
    } else {
        if (e == nullptr)
            return fail(r, file_not_found);
        if (access != 0 && (e->attribute & read_only) != 0)
            return fail(r, access_denied);
    }
    if (!handle)
        return fail(r, too_many_open_files);
    if (create) {
        if (e == nullptr) {
            m.entries.push_back({stored, sim::entry{}});
            // The entry is looked up again after push_back, which may have moved the whole vector.
            e = &m.entries.back().second;
        }
        *e = sim::entry{false, static_cast<std::uint8_t>(attribute | archive), {}};
    }
    const auto drive = static_cast<std::uint16_t>(name->drive - 'A');
    m.handles[static_cast<std::size_t>(*handle)] =
        open_file{false, stored, {}, static_cast<std::uint16_t>(drive | not_written), access, 0};
    r.ax = static_cast<std::uint16_t>(*handle);
    return true;
}

// Function 60h: the name made whole, its parts as typed.
bool true_name(registers& r)
{
    std::uint16_t error = 0;
    const auto name = parse(text_at(address_of(r.si)), error);
    if (!name)
        return fail(r, error);
    char* const out = writable_address_of(r.di);
    if (out == nullptr)
        return fail(r, invalid_data);
    std::string whole;
    // A device loses its folder and extension and gets a forward slash: C:\SUB\NUL.TXT gives
    // C:/NUL. Other names keep the drive letter as typed, not the tree it leads to.
    if (name->device)
        whole = std::string(1, name->drive) + ":/" + name->stored.back().substr(0, name->stored.back().find('.'));
    else
        whole = joined(name->drive, name->typed, name->typed.size());
    // With its NUL the name takes at most 128 bytes, which the program's buffer must be able to
    // hold.
    if (whole.size() > 127)
        return fail(r, path_not_found);
    std::memcpy(out, whole.c_str(), whole.size() + 1);
    return true;
}

bool read(registers& r)
{
    open_file* const file = file_of(r.bx);
    if (file == nullptr)
        return fail(r, invalid_handle);
    if (file->access == 1)
        return fail(r, access_denied);
    char* const data = writable_address_of(r.dx);
    // A device has no input here, so a read from one is at the end at once: success with a count
    // of 0.
    if (file->device) {
        r.ax = 0;
        return true;
    }
    const sim::entry* const e = find(file->name);
    if (e == nullptr || data == nullptr)
        return fail(r, access_denied);
    // The position may lie past the end after a seek, and the test keeps the unsigned subtraction
    // from wrapping. Such a read succeeds with 0 bytes.
    const std::size_t size = e->bytes.size() > file->at ? e->bytes.size() - file->at : 0;
    const std::size_t count = std::min<std::size_t>(size, r.cx);
    std::memcpy(data, e->bytes.data() + file->at, count);
    file->at += static_cast<std::uint32_t>(count);
    r.ax = static_cast<std::uint16_t>(count);
    return true;
}

bool write(registers& r)
{
    machine& m = *the_machine;
    open_file* const file = file_of(r.bx);
    if (file == nullptr)
        return fail(r, invalid_handle);
    if (file->access == 0)
        return fail(r, access_denied);
    // With a count of 0 the offset is not looked up, so a program may leave DX at anything without
    // a trouble being recorded.
    const char* const data = static_cast<const char*>(r.cx == 0 ? nullptr : address_of(r.dx));
    if (r.cx != 0 && data == nullptr)
        return fail(r, invalid_data);
    if (file->device) {
        std::size_t count = r.cx;
        // Cooked, DOS ends the write at a Ctrl-Z.
        if ((file->information & is_raw) == 0) {
            const void* const stop = std::memchr(data, 0x1a, count);
            if (stop != nullptr)
                count = static_cast<std::size_t>(static_cast<const char*>(stop) - data);
        }
        if (file->output != "NUL")
            m.result.device_output[file->output].append(data, count);
        r.ax = static_cast<std::uint16_t>(count);
        return true;
    }
    sim::entry* const e = find(file->name);
    if (e == nullptr)
        return fail(r, access_denied);
    // A write of no bytes sets the file's size to the current position: it cuts off what follows,
    // or fills with zeros up to a position past the end.
    if (r.cx == 0) {
        e->bytes.resize(file->at);
        r.ax = 0;
        return true;
    }
    std::size_t count = r.cx;
    const std::size_t end = file->at + count;
    // Only growth needs room. With 10 bytes in the file, the position at 8 and 6 to write, the end
    // would be 14 and the growth 4; with room for 3, the count drops to 5. A full disk is thus a
    // short count in AX, not an error.
    if (m.room && end > e->bytes.size()) {
        const std::uint64_t growth = end - std::max<std::size_t>(e->bytes.size(), file->at);
        if (growth > *m.room)
            count -= static_cast<std::size_t>(growth - *m.room);
    }
    if (file->at + count > e->bytes.size()) {
        const std::size_t grown = file->at + count - e->bytes.size();
        if (m.room)
            *m.room -= grown;
        e->bytes.resize(file->at + count);
    }
    std::memcpy(e->bytes.data() + file->at, data, count);
    file->at += static_cast<std::uint32_t>(count);
    file->information &= static_cast<std::uint16_t>(~not_written);
    r.ax = static_cast<std::uint16_t>(count);
    return true;
}

bool seek(registers& r)
{
    open_file* const file = file_of(r.bx);
    if (file == nullptr)
        return fail(r, invalid_handle);
    const std::uint8_t whence = static_cast<std::uint8_t>(low(r.ax));
    if (whence > 2)
        return fail(r, invalid_function);
    // CX and DX make one signed 32-bit offset: FFFFh and FFFEh are -2, which from the end of a
    // 10-byte file gives 8. The sum is done in 64 bits, so it cannot overflow before the test for
    // a negative position.
    const auto offset = static_cast<std::int32_t>(std::uint32_t{r.cx} << 16 | r.dx);
    std::int64_t base = 0;
    if (whence == 1)
        base = file->at;
    if (whence == 2 && !file->device) {
        const sim::entry* const e = find(file->name);
        base = e != nullptr ? static_cast<std::int64_t>(e->bytes.size()) : 0;
    }
    const std::int64_t to = base + offset;
    if (to < 0)
        return fail(r, invalid_function);
    // Past the end is allowed and changes nothing in the file until a write. A device stays at 0.
    // The new position goes back in DX:AX.
    file->at = file->device ? 0 : static_cast<std::uint32_t>(to);
    r.ax = static_cast<std::uint16_t>(file->at);
    r.dx = static_cast<std::uint16_t>(file->at >> 16);
    return true;
}

bool input_output_control(registers& r)
{
    open_file* const file = file_of(r.bx);
    if (low(r.ax) > 1)
        return fail(r, invalid_function);
    if (file == nullptr)
        return fail(r, invalid_handle);
    if (low(r.ax) == 0) {
        r.dx = file->information;
        return true;
    }
    if (!file->device || high(r.dx) != 0)
        return fail(r, invalid_function);
    // The program sets the low byte only; the high byte stays, and the device bit is forced on so
    // a device cannot turn into a file. Setting CON from D3h to F3h makes it raw.
    file->information = static_cast<std::uint16_t>((file->information & 0xff00) | (r.dx & 0xff) | is_device);
    return true;
}

bool attributes(registers& r)
{
    std::uint16_t error = 0;
    const auto name = parse(text_at(address_of(r.dx)), error);
    if (!name)
        return fail(r, error == invalid_drive ? path_not_found : error);
    if (name->wildcard)
        return fail(r, file_not_found);
    if (name->device)
        return fail(r, file_not_found);
    if (!folder_exists(folder_of(*name)))
        return fail(r, path_not_found);
    sim::entry* const e = find(stored_name(*name));
    if (e == nullptr)
        return fail(r, file_not_found);
    if (low(r.ax) == 0) {
        r.cx = e->attribute;
        return true;
    }
    if (low(r.ax) != 1)
        return fail(r, invalid_function);
    // A folder's attributes cannot be changed, and a file cannot be made into a folder by setting
    // the bit.
    if ((r.cx & (directory | 0x08)) != 0 || e->folder)
        return fail(r, access_denied);
    e->attribute = static_cast<std::uint8_t>(r.cx);
    return true;
}

bool erase(registers& r)
{
    machine& m = *the_machine;
    std::uint16_t error = 0;
    const auto name = parse(text_at(address_of(r.dx)), error);
    if (!name)
        return fail(r, error == invalid_drive ? path_not_found : error);
    if (name->device || name->wildcard)
        return fail(r, name->device ? access_denied : file_not_found);
    if (!folder_exists(folder_of(*name)))
        return fail(r, path_not_found);
    const std::string stored = stored_name(*name);
    const auto at = std::find_if(m.entries.begin(), m.entries.end(), [&](const auto& e) { return e.first == stored; });
    if (at == m.entries.end())
        return fail(r, file_not_found);
    // Hidden and system files can be erased; only folders and read-only files are refused. A
    // handle still open on the file then gets access_denied from reads and writes, as its name
    // finds nothing.
    if (at->second.folder || (at->second.attribute & read_only) != 0)
        return fail(r, access_denied);
    m.entries.erase(at);
    return true;
}

bool rename(registers& r)
{
    machine& m = *the_machine;
    std::uint16_t error = 0;
    const auto from = parse(text_at(address_of(r.dx)), error);
    if (!from)
        return fail(r, error == invalid_drive ? path_not_found : error);
    const auto to = parse(text_at(address_of(r.di)), error);
    if (!to)
        return fail(r, error == invalid_drive ? path_not_found : error);
    if (from->wildcard || to->wildcard || from->device || to->device)
        return fail(r, access_denied);
    // Trees are compared, not letters, so a rename between two drives that share a tree goes
    // through.
    if (from->tree != to->tree)
        return fail(r, not_same_device);
    if (!folder_exists(folder_of(*from)) || !folder_exists(folder_of(*to)))
        return fail(r, path_not_found);
    const std::string old_name = stored_name(*from);
    const std::string new_name = stored_name(*to);
    const auto at = std::find_if(m.entries.begin(), m.entries.end(), [&](const auto& e) { return e.first == old_name; });
    if (at == m.entries.end())
        return fail(r, file_not_found);
    // Taken names include the file's own, so renaming a file to itself, or only to another case,
    // is refused.
    if (find(new_name) != nullptr)
        return fail(r, access_denied);
    at->first = new_name;
    // Handles find their file by name, so those open on it must take the new one or they would
    // lose the file.
    for (auto& handle : m.handles)
        if (handle && !handle->device && handle->name == old_name)
            handle->name = new_name;
    return true;
}

// Function 5Ah: a new file of a name no file has, in the folder named
// (which ends in \), the name written after it.
bool create_temporary(registers& r)
{
    machine& m = *the_machine;
    char* const folder = writable_address_of(r.dx);
    if (folder == nullptr)
        return fail(r, invalid_data);
    const std::string given = folder;
    for (;;) {
        char unique[9];
        // Eight hexadecimal digits and a NUL fill the 9 bytes exactly. The first name tried is
        // 00001F3A, and each try uses up a number, so names do not repeat within a run.
        std::snprintf(unique, sizeof unique, "%08X", m.temporary_names++);
        const std::string name = given + unique;
        std::uint16_t error = 0;
        const auto parsed = parse(name, error);
        if (!parsed)
            return fail(r, path_not_found);
        if (find(stored_name(*parsed)) != nullptr)
            continue;
        if (!open_name(r, name, true, 2, static_cast<std::uint8_t>(r.cx)))
            return false;
        // Written only once the file is made, so a failure leaves the program's folder name as it
        // was. The buffer needs 9 bytes free after that name; AX already holds the handle from
        // open_name.
        std::memcpy(folder + given.size(), unique, sizeof unique);
        return true;
    }
}

// The 11 characters of a name as a search compares them: a * fills its
// part with ?.
std::string search_form(const std::string& part)
{
    const auto dot = part.find('.');
    const std::string base = part.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : part.substr(dot + 1);
    const auto filled = [](const std::string& text, std::size_t size) {
        std::string out;
        for (const char c : text) {
            if (c == '*') {
                out.resize(size, '?');
                break;
            }
            out += c;
        }
        out.resize(size, ' ');
        out.resize(size);
        return out;
    };
    return filled(base, 8) + filled(extension, 3);
}

bool matches(const std::string& pattern, const std::string& name)
{
    const std::string p = search_form(pattern);
    const std::string n = search_form(name);
    // A ? also matches a padding blank, so A?.TXT finds A.TXT. A pattern of * alone has a blank
    // extension and finds README but not A.TXT; *.* finds both.
    for (std::size_t i = 0; i < p.size(); ++i)
        if (p[i] != '?' && p[i] != n[i])
            return false;
    return true;
}

// The disk transfer area after a find: a search's number in its reserved
// part, then what DOS puts there.
bool report_found(registers& r, std::size_t id)
{
    machine& m = *the_machine;
    search& s = m.searches[id];
    if (s.next >= s.found.size())
        return fail(r, no_more_files);
    const std::string& whole = s.found[s.next++];
    char* const area = m.transfer_area;
    if (area == nullptr)
        return fail(r, invalid_data);
    const std::string short_name = whole.substr(whole.rfind('\\') + 1);
    // The dot names have no entry of their own, so they are reported as folders of size 0.
    const sim::entry* const e = short_name == "." || short_name == ".." ? nullptr : find(whole);
    // The 43 bytes are the search number at 0, the attribute at 21, the size at 26 and the name at
    // 30, where 12 characters and a NUL just fit. What is not set stays zero.
    std::memset(area, 0, 43);
    const auto number = static_cast<std::uint32_t>(id);
    std::memcpy(area, &number, sizeof number);
    area[21] = static_cast<char>(e != nullptr ? e->attribute : directory);
    const auto size = static_cast<std::uint32_t>(e != nullptr ? e->bytes.size() : 0);
    std::memcpy(area + 26, &size, sizeof size);
    std::memcpy(area + 30, short_name.c_str(), short_name.size() + 1);
    return true;
}

bool find_first(registers& r)
{
    machine& m = *the_machine;
    std::uint16_t error = 0;
    const auto name = parse(text_at(address_of(r.dx)), error);
    if (!name)
        return fail(r, error == invalid_drive ? no_more_files : error);
    const std::string folder = folder_of(*name);
    if (!folder_exists(folder))
        return fail(r, path_not_found);
    search s;
    // The root has no dot names, as in DOS.
    if (folder.size() > 2) {
        s.found.push_back(folder + "\\.");
        s.found.push_back(folder + "\\..");
    }
    for (const auto& [stored, e] : m.entries) {
        // Keeps only direct children: for C:\SUB it takes C:\SUB\A.TXT, but not C:\SUB\X\B.TXT,
        // C:\SUBWAY or the folder itself.
        if (stored.size() <= folder.size() || stored.compare(0, folder.size() + 1, folder + "\\") != 0 ||
            stored.find('\\', folder.size() + 1) != std::string::npos)
            continue;
        // Hidden, system and folder entries come only when CX asks for that bit; read-only and
        // archive never keep a name out. The test uses the attribute and not the folder flag, so a
        // folder's entry must carry the directory bit.
        const std::uint8_t wanted_only = hidden | system_file | directory;
        if ((e.attribute & wanted_only & ~r.cx) != 0)
            continue;
        s.found.push_back(stored);
    }
    const std::string pattern = name->typed.back();
    std::erase_if(s.found, [&](const std::string& whole) {
        const std::string part = whole.substr(whole.rfind('\\') + 1);
        if (part == "." || part == "..")
            return !matches(pattern, part == "." ? "." : "..") && pattern != "*.*" && pattern != "*";
        return !matches(pattern, part);
    });
    if ((r.cx & directory) == 0)
        std::erase_if(s.found, [](const std::string& whole) { return whole.ends_with("\\.") || whole.ends_with("\\.."); });
    if (s.found.empty())
        return fail(r, no_more_files);
    m.searches.push_back(s);
    return report_found(r, m.searches.size() - 1);
}

bool find_next(registers& r)
{
    machine& m = *the_machine;
    if (m.transfer_area == nullptr)
        return fail(r, no_more_files);
    std::uint32_t id = 0;
    // The search goes on from the number in the current transfer area, so a program can run
    // several searches by switching areas, as long as it leaves those first bytes alone.
    std::memcpy(&id, m.transfer_area, sizeof id);
    if (id >= m.searches.size())
        return fail(r, no_more_files);
    return report_found(r, id);
}

// The name or handle a call acts on, for its record.
std::string target_of(const registers& r)
{
    switch (high(r.ax)) {
    case 0x3c:
    case 0x3d:
    case 0x41:
    case 0x43:
    case 0x4e:
    case 0x5a:
        return r.dx != 0 && r.dx < 256 && the_machine->addresses[r.dx] != nullptr ? text_at(the_machine->addresses[r.dx])
                                                                                 : "";
    case 0x56:
        return (r.dx < 256 ? text_at(the_machine->addresses[r.dx]) : "") + " " +
               (r.di < 256 ? text_at(the_machine->addresses[r.di]) : "");
    case 0x60:
        return r.si < 256 ? text_at(the_machine->addresses[r.si]) : "";
    case 0x3e:
    case 0x3f:
    case 0x40:
    case 0x42:
    case 0x44:
        return handle_target(r.bx);
    case 0x46:
        return handle_target(r.bx) + " onto " + std::to_string(r.cx);
    case 0x25:
    case 0x35:
        return "interrupt " + std::to_string(low(r.ax));
    default:
        return "";
    }
}

// AL is kept only for calls where it chooses what is done: opening to write gives 3D01, while a
// create gives 3C00 whatever is left in AL.
std::string function_of(const registers& r)
{
    char name[8];
    const bool with_subfunction = high(r.ax) == 0x44 || high(r.ax) == 0x43 || high(r.ax) == 0x42 ||
                                  high(r.ax) == 0x3d || high(r.ax) == 0x25 || high(r.ax) == 0x35;
    std::snprintf(name, sizeof name, "%04X", with_subfunction ? r.ax : r.ax & 0xff00);
    return name;
}

[[noreturn]] void end_program(int status);

bool carry_out(registers& r)
{
    machine& m = *the_machine;
    switch (high(r.ax)) {
    case 0x1a:
        // The host pointer is kept, not the offset, so the area stays good after its place in the
        // address table has been handed out again. Interrupt handlers are kept in the same way.
        m.transfer_area = writable_address_of(r.dx);
        return true;
    case 0x2f:
        r.bx = 0;
        return true;
    case 0x25:
        m.vectors[low(r.ax)] = r.dx == 0 ? nullptr : the_machine->addresses[r.dx];
        return true;
    case 0x35:
        r.bx = 0;
        return true;
    case 0x3c:
        return open_name(r, text_at(address_of(r.dx)), true, 2, static_cast<std::uint8_t>(r.cx));
    case 0x3d:
        // The low three bits of AL are the access, from 0 to 2; the other bits are ignored.
        if ((r.ax & 0x07) > 2)
            return fail(r, 12);
        return open_name(r, text_at(address_of(r.dx)), false, static_cast<std::uint8_t>(r.ax & 0x07), 0);
    case 0x3e:
        if (file_of(r.bx) == nullptr)
            return fail(r, invalid_handle);
        m.handles[r.bx].reset();
        return true;
    case 0x46:
        // The handle in CX, closed first where open, made the same as BX.
        if (file_of(r.bx) == nullptr || r.cx >= handle_count)
            return fail(r, invalid_handle);
        m.handles[r.cx] = m.handles[r.bx];
        return true;
    case 0x3f:
        return read(r);
    case 0x40:
        return write(r);
    case 0x41:
        return erase(r);
    case 0x42:
        return seek(r);
    case 0x43:
        return attributes(r);
    case 0x44:
        return input_output_control(r);
    case 0x4c:
        // end_program does not return, so this case cannot run on into the next.
        end_program(low(r.ax));
    case 0x4e:
        return find_first(r);
    case 0x4f:
        return find_next(r);
    case 0x56:
        return rename(r);
    case 0x5a:
        return create_temporary(r);
    case 0x60:
        return true_name(r);
    default:
        // An unknown function is both recorded and failed, so the program goes on as under a DOS
        // that lacks it while the result still shows the call.
        m.result.troubles.push_back("a call DOS does not have here: " + function_of(r));
        return fail(r, invalid_function);
    }
}

// Calls that touch a disk or a device, which a critical error can stop.
bool may_meet_critical_error(std::uint16_t function)
{
    switch (function) {
    case 0x3c:
    case 0x3d:
    case 0x3e:
    case 0x3f:
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
    case 0x4e:
    case 0x4f:
    case 0x56:
    case 0x5a:
        return true;
    default:
        return false;
    }
}

// A fault that moves fewer bytes: the call is made for what it moves.
bool carry_out_short(registers& r, const sim::fault& f)
{
    machine& m = *the_machine;
    const std::uint16_t function = high(r.ax);
    if (function != 0x3f && function != 0x40) {
        m.result.troubles.push_back("a short count asked of a call that moves no bytes");
        return carry_out(r);
    }
    // Nothing is moved, but the handle is still checked, so a closed one fails as usual. For a
    // write the disk is also left full, so later writes cannot grow a file either.
    if (f.kind == sim::fault_kind::zero_count || r.cx == 0) {
        if (function == 0x40)
            m.room = 0;
        if (file_of(r.bx) == nullptr)
            return fail(r, invalid_handle);
        r.ax = 0;
        return true;
    }
    // Half the bytes are really moved: asked for 100, the call moves 50 and reports 50. The room
    // is set to 0 only afterwards, since doing it first would stop that half from growing the
    // file.
    r.cx = static_cast<std::uint16_t>(r.cx / 2);
    const bool done = carry_out(r);
    if (function == 0x40)
        m.room = 0;
    return done;
}

// The one way out of a run. The entries are copied into the result here, so it shows the disk as
// the program left it. If the result cannot be written, the process ends with 125, as it does for
// main's own failures.
[[noreturn]] void end_program(int status)
{
    machine& m = *the_machine;
    m.result.status = status;
    for (const auto& [name, e] : m.entries)
        m.result.entries[name] = e;
    try {
        sim::write_result(m.result_path, m.result);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        std::_Exit(125);
    }
    std::exit(status);
}

} // namespace

bool call_dos(registers& r)
{
    machine& m = *the_machine;
    // Counted before anything else, so the scenario's call numbers start at 1 and include every
    // call, even those it makes fail.
    ++m.calls;
    if (m.scenario.break_at == m.calls) {
        const auto handler = m.vectors.find(0x23);
        // DOS's own handler ends the program, with errorlevel 0.
        if (handler == m.vectors.end() || handler->second == nullptr)
            end_program(0);
        // The handler runs before the call is recorded or carried out. If it returns, the
        // interrupted call then goes on as normal.
        reinterpret_cast<void (*)()>(const_cast<void*>(handler->second))();
    }
    // Recorded before the call is made, while a handle about to be closed still has its name.
    // Function 4Ch is left out of the record and is not open to faults.
    if (high(r.ax) != 0x4c)
        m.result.calls.push_back({function_of(r), target_of(r)});
    const auto f = std::find_if(m.scenario.faults.begin(), m.scenario.faults.end(),
                                [&](const sim::fault& fault) { return fault.call == m.calls; });
    if (f == m.scenario.faults.end() || high(r.ax) == 0x4c)
        return carry_out(r);
    switch (f->kind) {
    case sim::fault_kind::error:
        // The call is not made at all, so the disk and the handles stay as they were.
        return fail(r, f->code);
    case sim::fault_kind::short_count:
    case sim::fault_kind::zero_count:
        return carry_out_short(r, *f);
    case sim::fault_kind::critical:
        if (!may_meet_critical_error(high(r.ax))) {
            m.result.troubles.push_back("a critical error asked of a call that meets none");
            return carry_out(r);
        }
        // The handler for 24h is not run: having set the vector is enough, and the call then fails
        // as if the handler had answered Fail. With no vector set, DOS would stop to ask, so the
        // run ends with status 2 and a trouble.
        if (m.vectors.count(0x24) == 0) {
            m.result.troubles.push_back("a critical error with no handler: Abort, Retry, Fail?");
            end_program(2);
        }
        return fail(r, failed_on_critical_error);
    }
    return carry_out(r);
}

// Hands out places 1 to 255 in turn and then starts again at 1. An offset is therefore good until
// 255 more have been asked for, so a call's offsets should be taken shortly before it.
std::uint16_t offset_of(const void* p)
{
    machine& m = *the_machine;
    if (m.next_address >= m.addresses.size())
        m.next_address = 1;
    m.addresses[m.next_address] = p;
    return static_cast<std::uint16_t>(m.next_address++);
}

std::uint16_t data_segment()
{
    return the_data_segment;
}

std::uint8_t far_byte(std::uint16_t segment, std::uint16_t offset)
{
    machine& m = *the_machine;
    if (segment == psp_segment && offset < m.psp.size())
        return m.psp[offset];
    if (segment == environment_segment && offset < m.environment.size())
        return m.environment[offset];
    // Past the environment's last byte there are zeros, so a scan for its end stops even when the
    // scenario's text lacks one. Only a scan that runs far beyond is recorded as a trouble.
    if (segment == environment_segment && offset < 0x8000 + 0x80)
        return 0;
    m.result.troubles.push_back("a read of memory DOS did not give: " + std::to_string(segment) + ":" +
                                std::to_string(offset));
    return 0;
}

std::uint16_t far_word(std::uint16_t segment, std::uint16_t offset)
{
    // Low byte first: the bytes 00h and 0Fh at 2Ch in the PSP read as 0F00h. The next offset wraps
    // to 0 after FFFFh, as it does within a segment.
    return static_cast<std::uint16_t>(far_byte(segment, offset) |
                                      far_byte(segment, static_cast<std::uint16_t>(offset + 1)) << 8);
}

void exit_with(std::uint8_t status)
{
    end_program(status);
    std::abort();
}

namespace {

// The program's start, as DOS gives it: handles 0 to 4 on CON, AUX and
// PRN, but as the scenario puts them; the PSP with the command tail; the
// environment with the program's path after it.
void start(machine& m, const char* program)
{
    // Entries come first because files_open below looks up sizes in them. The handles are then
    // laid in order, each step over the one before: defaults, the scenario's devices, its files,
    // and last the closed ones, which win.
    for (const auto& e : m.scenario.entries)
        m.entries.push_back(e);
    m.room = m.scenario.room;
    const std::array<const char*, 5> devices = {"CON", "CON", "CON", "AUX", "PRN"};
    for (std::size_t h = 0; h < devices.size(); ++h)
        m.handles[h] = open_file{true, {}, devices[h], device_information_of(devices[h]), 2, 0};
    for (const auto& device : m.scenario.devices)
        m.handles[static_cast<std::size_t>(device.handle)] =
            open_file{true, {}, device.name, device.information, 2, 0};
    for (const auto& [h, name] : m.scenario.files_open) {
        const sim::entry* const e = find(name);
        // Opened for writing only with the position at the end, as COMMAND.COM leaves a handle for
        // >>. A name with no entry starts at 0.
        m.handles[static_cast<std::size_t>(h)] =
            open_file{false, name, {}, static_cast<std::uint16_t>(2 | not_written), 1,
                      static_cast<std::uint32_t>(e != nullptr ? e->bytes.size() : 0)};
    }
    for (const int h : m.scenario.closed)
        m.handles[static_cast<std::size_t>(h)].reset();
    const std::string& tail = m.scenario.tail;
    m.psp[0] = 0xcd;
    m.psp[1] = 0x20;
    // The first operand is a std::string, so each '\0' is added as a character and not lost. The
    // layout is the variables, an empty string that ends them, a word of 1, and the program's full
    // path.
    const std::string environment =
        m.scenario.environment.value_or(std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + "PATH=C:\\" + '\0' + '\0' +
                                        '\1' + '\0' + "C:\\" + program + '\0');
    // An empty environment leaves the segment in the PSP at 0, so the program can be tested with
    // none.
    if (!environment.empty()) {
        m.psp[0x2c] = static_cast<std::uint8_t>(environment_segment & 0xff);
        m.psp[0x2d] = static_cast<std::uint8_t>(environment_segment >> 8);
    }
    m.environment.assign(environment.begin(), environment.end());
    // The length byte holds at most 255, while the text may run on to the end of the array. The
    // return goes right after it: a tail of 10 puts it at 8Bh, and the longest puts it on the last
    // byte, 1FFh.
    m.psp[0x80] = static_cast<std::uint8_t>(std::min<std::size_t>(tail.size(), 0xff));
    for (std::size_t i = 0; i < tail.size() && 0x81 + i < m.psp.size(); ++i)
        m.psp[0x81 + i] = static_cast<std::uint8_t>(tail[i]);
    m.psp[0x81 + std::min<std::size_t>(tail.size(), 0x17e)] = '\r';
}

} // namespace
} // namespace todo::dos

#if !defined(TODO_DOS_PROGRAM_NAME)
#define TODO_DOS_PROGRAM_NAME "PROGRAM.EXE"
#endif
#if !defined(TODO_DOS_HEAP_SIZE)
#define TODO_DOS_HEAP_SIZE 55552
#endif
// Two steps are needed: # does not expand its argument, so used directly it would give the macro's
// name instead of its number.
#define TODO_TEXT_OF(x) #x
#define TODO_TEXT(x) TODO_TEXT_OF(x)

// The heap between the program's data and its stack, as dos/exe.ld places
// it.
asm(".bss\n\t.balign 16\n\t.globl __heap_start\n__heap_start:\n\t.skip " TODO_TEXT(TODO_DOS_HEAP_SIZE)
    "\n\t.globl __heap_end\n__heap_end:\n\t.previous");

// Returns only when it could not begin, with 125 for bad arguments or an unreadable scenario.
// Otherwise the program's own status becomes that of the process.
int main(int argc, char** argv)
{
    using namespace todo::dos;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SCENARIO RESULT\n", argc > 0 ? argv[0] : "dos_simulation");
        return 125;
    }
    static machine m;
    the_machine = &m;
    try {
        m.scenario = todo::dos_simulation::read_scenario(argv[1]);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 125;
    }
    m.result_path = argv[2];
    start(m, TODO_DOS_PROGRAM_NAME);
    todo_dos_start(psp_segment);
}
