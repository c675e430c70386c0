// The scenario and result files of the simulated DOS.

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "dos_simulation.hpp"

namespace todo::dos_simulation {
namespace {

// Takes the whole file into one string through stream buffer iterators, which skip no white space,
// so line feeds and NULs inside the counted blocks arrive as they were written.
std::string bytes_of(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a write that fails only then still sets the
    // stream's state for the check below; the destructor would drop that failure silently.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// The words of a line, and the counted bytes that follow a line that ends
// in their count.
class reader {
public:
    explicit reader(std::string text) : in_(std::move(text)) {}
    // Gives one line as a stream of words, or false at the end of the text. It must be called only
    // between records: the bytes announced by a count have to be taken with counted() first, or
    // they would be read as lines.
    bool next(std::istringstream& words)
    {
        std::string line;
        if (!std::getline(in_, line))
            return false;
        // A fresh stream replaces the old one with its error state and its number base, so neither
        // a failed extraction nor a std::hex left set by one line reaches the next.
        words = std::istringstream(line);
        return true;
    }
    // Takes exactly size bytes, whatever they hold, then drops the line feed after them. With
    // "tail 2", a line feed and " A", next() has consumed the first line and this returns " A".
    // Fewer bytes than the count make the read fail, and it throws.
    std::string counted(std::size_t size)
    {
        std::string bytes(size, '\0');
        in_.read(bytes.data(), static_cast<std::streamsize>(size));
        in_.ignore(1);
        if (!in_)
            throw std::runtime_error("a simulation file ends early");
        return bytes;
    }

private:
    std::istringstream in_;
};

// The writing side of reader::counted: "hi" becomes "2", a line feed, "hi" and a line feed; an
// empty string still gives "0" and two line feeds. The count ends its line, so callers append this
// last.
std::string counted(const std::string& bytes)
{
    return std::to_string(bytes.size()) + "\n" + bytes + "\n";
}

// These words must stay the ones read_scenario compares with, because it takes a kind it does not
// know as an error.
const char* kind_name(fault_kind kind)
{
    switch (kind) {
    case fault_kind::error:
        return "error";
    case fault_kind::short_count:
        return "short";
    case fault_kind::zero_count:
        return "zero";
    case fault_kind::critical:
        return "critical";
    }
    return "error";
}

// Used for both scenarios and results. The readers take the name as a single word, so it must hold
// no white space. A folder's attribute and bytes are not written; the readers give every folder
// 0x10 and no bytes.
std::string entry_line(const std::string& name, const entry& e)
{
    if (e.folder)
        return "folder " + name + "\n";
    std::ostringstream head;
    // Widened to unsigned because a uint8_t prints as a character: 0x20 would come out as a space
    // instead of "20".
    head << "file " << std::hex << unsigned{e.attribute} << " " << name << " ";
    // The count comes from std::to_string, so it stays decimal although the stream is set to hex.
    return head.str() + counted(e.bytes);
}

} // namespace

void write_scenario(const std::string& path, const scenario& s)
{
    std::string text = "tail " + counted(s.tail);
    // An empty environment is written as "environment 0" and read back as present but empty, which
    // is distinct from no line at all.
    if (s.environment)
        text += "environment " + counted(*s.environment);
    // Kept in the vector's order, since that is the order in which a search finds them.
    for (const auto& [name, e] : s.entries)
        text += entry_line(name, e);
    for (const auto& [drive, tree] : s.mounts)
        text += std::string("mount ") + drive + " " + tree + "\n";
    if (s.room)
        text += "room " + std::to_string(*s.room) + "\n";
    for (const int handle : s.closed)
        text += "handle " + std::to_string(handle) + " closed\n";
    for (const auto& device : s.devices) {
        std::ostringstream line;
        // The handle goes out before std::hex, so only the information is hexadecimal: "handle 1
        // device d3 STDOUT".
        line << "handle " << device.handle << " device " << std::hex << device.information << " " << device.name
             << "\n";
        text += line.str();
    }
    for (const auto& [handle, name] : s.files_open)
        text += "handle " + std::to_string(handle) + " file " + name + "\n";
    if (s.folders_open)
        text += "folders-open\n";
    // Only an error carries a code, in decimal: "fail 3 error 5", but "fail 3 short".
    for (const auto& f : s.faults)
        text += "fail " + std::to_string(f.call) + " " + kind_name(f.kind) +
                (f.kind == fault_kind::error ? " " + std::to_string(f.code) : "") + "\n";
    if (s.break_at)
        text += "break " + std::to_string(*s.break_at) + "\n";
    put_file(path, text);
}

// Each line's first word picks the branch, and a branch whose line ends in a count must take its
// bytes before the loop asks for the next line.
scenario read_scenario(const std::string& path)
{
    reader in(bytes_of(path));
    scenario s;
    std::istringstream words;
    while (in.next(words)) {
        std::string what;
        words >> what;
        if (what == "tail") {
            std::size_t size = 0;
            words >> size;
            s.tail = in.counted(size);
        } else if (what == "environment") {
            std::size_t size = 0;
            words >> size;
            s.environment = in.counted(size);
        } else if (what == "folder") {
            std::string name;
            words >> name;
            s.entries.push_back({name, entry{true, 0x10, {}}});
        } else if (what == "file") {
            unsigned attribute = 0;
            std::string name;
            std::size_t size = 0;
            // Back to decimal before the size: still in hex, a count of 10 would be read as 16 and
            // the block would run into the next line.
            words >> std::hex >> attribute >> name >> std::dec >> size;
            s.entries.push_back({name, entry{false, static_cast<std::uint8_t>(attribute), in.counted(size)}});
        } else if (what == "mount") {
            char drive = 0;
            char tree = 0;
            words >> drive >> tree;
            s.mounts.push_back({drive, tree});
        } else if (what == "room") {
            std::uint64_t room = 0;
            words >> room;
            s.room = room;
        } else if (what == "handle") {
            int handle = 0;
            std::string how;
            words >> handle >> how;
            if (how == "closed") {
                s.closed.push_back(handle);
            } else if (how == "file") {
                std::string name;
                words >> name;
                s.files_open.push_back({handle, name});
            } else {
                // Any word other than "closed" and "file" lands here and is taken as a device.
                device_handle device{handle, 0, {}};
                words >> std::hex >> device.information >> device.name;
                s.devices.push_back(device);
            }
        } else if (what == "folders-open") {
            s.folders_open = true;
        } else if (what == "fail") {
            fault f;
            std::string kind;
            words >> f.call >> kind;
            f.kind = kind == "short"      ? fault_kind::short_count
                     : kind == "zero"     ? fault_kind::zero_count
                     : kind == "critical" ? fault_kind::critical
                                          : fault_kind::error;
            // Kinds other than error have no code on their line; the extraction then fails and
            // code stays 0.
            words >> f.code;
            s.faults.push_back(f);
        } else if (what == "break") {
            long at = 0;
            words >> at;
            s.break_at = at;
        } else if (!what.empty()) {
            throw std::runtime_error("a scenario line of no kind: " + what);
        }
    }
    return s;
}

// Calls keep the order they were made in, so the call at index k is call k + 1 as a fault counts
// them. Targets and troubles are counted because they may be empty or hold spaces.
void write_result(const std::string& path, const result& r)
{
    std::string text = "status " + std::to_string(r.status) + "\n";
    for (const auto& c : r.calls)
        text += "call " + c.function + " " + counted(c.target);
    for (const auto& [name, e] : r.entries)
        text += entry_line(name, e);
    for (const auto& [name, bytes] : r.device_output)
        text += "device " + name + " " + counted(bytes);
    for (const auto& trouble : r.troubles)
        text += "trouble " + counted(trouble);
    put_file(path, text);
}

// Unlike read_scenario, it passes over a line whose first word it does not know. The status stays
// -1 if no status line is found, and a name that comes twice keeps its last entry.
result read_result(const std::string& path)
{
    reader in(bytes_of(path));
    result r;
    std::istringstream words;
    while (in.next(words)) {
        std::string what;
        words >> what;
        if (what == "status") {
            words >> r.status;
        } else if (what == "call") {
            call c;
            std::size_t size = 0;
            words >> c.function >> size;
            c.target = in.counted(size);
            r.calls.push_back(c);
        } else if (what == "folder") {
            std::string name;
            words >> name;
            r.entries[name] = entry{true, 0x10, {}};
        } else if (what == "file") {
            unsigned attribute = 0;
            std::string name;
            std::size_t size = 0;
            words >> std::hex >> attribute >> name >> std::dec >> size;
            r.entries[name] = entry{false, static_cast<std::uint8_t>(attribute), in.counted(size)};
        } else if (what == "device") {
            std::string name;
            std::size_t size = 0;
            words >> name >> size;
            r.device_output[name] = in.counted(size);
        } else if (what == "trouble") {
            std::size_t size = 0;
            words >> size;
            r.troubles.push_back(in.counted(size));
        }
    }
    return r;
}

} // namespace todo::dos_simulation
