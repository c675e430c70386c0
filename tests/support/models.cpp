/*
 * Works out the expected output of the tools from the input bytes alone, favouring plain steps
 * over speed. Both the conversion and the listing first cut the data with lines(), build their
 * result with bare line feeds, and turn these into CR LF in one last step. Numbers follow 16-bit
 * signed arithmetic, which the helpers imitate with wider types.
 */
#include "models.hpp"

#include <algorithm>
#include <cstdint>

namespace todo::model {
namespace {

// Reading past the end gives NUL, so short or empty lines need no checks in the callers.
char at(const std::string& line, std::size_t pos)
{
    return pos < line.size() ? line[pos] : '\0';
}

// Bytes count as signed chars whatever the host's char is: 0xFF gives -1.
int signed_at(const std::string& line, std::size_t pos)
{
    const int byte = static_cast<unsigned char>(at(line, pos));
    return byte >= 128 ? byte - 256 : byte;
}

// The remainder of a negative value is negative in C++, hence the added 65536 and second
// remainder. 40000 becomes -25536, and -32769 becomes 32767.
long long wrap16(long long value)
{
    value = ((value % 65536) + 65536) % 65536;
    return value >= 32768 ? value - 65536 : value;
}

// Skips white space, takes one optional sign and stops at the first other character; without
// digits the result is 0.
long long number_at(const std::string& line, std::size_t pos)
{
    while (pos < line.size() && (line[pos] == ' ' || (line[pos] >= 9 && line[pos] <= 13)))
        ++pos;
    long long sign = 1;
    if (pos < line.size() && (line[pos] == '-' || line[pos] == '+'))
        sign = line[pos++] == '-' ? -1 : 1;
    long long value = 0;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9')
        value = (value * 10 + (line[pos++] - '0')) % 65536;
    return wrap16(sign * value);
}

} // namespace

std::vector<std::string> lines(std::string_view data)
{
    std::vector<std::string> found;
    std::string line;
    for (const char c : data) {
        if (c == '\x1a')
            break;
        // CRs go wherever they stand, not only before a line feed.
        if (c == '\r')
            continue;
        line += c;
        if (c == '\n') {
            found.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        found.push_back(line);
    return found;
}

std::string dos_encoding(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Lines before the first "~" are categories. After a "~", `index` counts the record's lines: 0 to
// 5 are its fixed lines, and 6 stands for all notes. Nothing of a record is written until its
// sixth line, so one cut short before that leaves no fields.
std::string conversion(std::string_view data)
{
    std::string out;
    bool items = false;
    int index = 0;
    long long category = 0, rank = 0, unit = 0, count = 0;
    std::string text1, text2, text3;
    for (std::string line : lines(data)) {
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        if (line == "~") {
            // This ends the record before it; at the first "~" it makes the empty line after the
            // categories. The last record therefore gets no line end.
            out += '\n';
            items = true;
            index = 0;
            continue;
        }
        if (!items) {
            // '0' is 48, and 48 + 49 gives 'a'; the mask wraps the sum to one byte.
            out += static_cast<char>((signed_at(line, 0) + 49) & 0xff);
            out += ':' + (line.size() > 2 ? line.substr(2) : std::string()) + '\n';
            continue;
        }
        if (index == 0) {
            category = signed_at(line, 0) - '0';
            // 'A' is 65, so it gives rank 1.
            rank = signed_at(line, 2) - 64;
        } else if (index == 1) {
            text1 = line;
        } else if (index == 2) {
            text2 = line;
        } else if (index == 3) {
            text3 = line;
        } else if (index == 4) {
            unit = signed_at(line, 0) - '0';
            count = number_at(line, 2);
        } else if (index == 5) {
            out += static_cast<char>((category + 97) & 0xff);
            out += "," + std::to_string(rank) + "," + (at(line, 2) == '-' ? "1" : "0") + "," + text1 + "," + text2 +
                   "," + text3 + "," + std::to_string(count) + "," + std::to_string(unit) + ",0,";
        } else {
            for (std::size_t i = 0; i < line.size(); ++i) {
                // A "~" is dropped and the character after it copied unread, so "~~" gives "~" and
                // a single one at the end of a line vanishes.
                if (line[i] == '~')
                    ++i;
                if (i < line.size())
                    out += line[i];
            }
            out += '\t';
        }
        index = std::min(index + 1, 6);
    }
    // Without any "~" the empty line after the categories is still due.
    if (!items)
        out += '\n';
    return dos_encoding(out);
}


std::string listing(std::string_view data)
{
    static const char* const units[] = {"Non", "Days", "Weeks", "Months", "Years", "Always"};
    static const char* const marks[] = {"-", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N"};
    std::string out = "\n";
    std::uint64_t number = 0;
    for (const std::string& line : lines(data)) {
        const std::uint64_t n = number++;
        if (n < 10) {
            if (line.empty() || line == "\n")
                out += line;
            else
                out += static_cast<char>((static_cast<unsigned char>(line[0]) + 256 - 32) & 0xff) + line.substr(1);
            continue;
        }
        if (n == 10) {
            out += '\n';
            continue;
        }
        std::vector<std::size_t> commas;
        // The search stops at the ninth comma, so commas in the notes stay part of the last field.
        for (std::size_t i = 0; i < line.size() && commas.size() < 9; ++i)
            if (line[i] == ',')
                commas.push_back(i);
        if (commas.size() < 9) {
            out += line;
            continue;
        }
        const char category = commas[0] == 0 ? '\0' : line[0];
        long long rank = number_at(line, commas[0] + 1);
        const std::size_t field3 = commas[1] + 1;
        // A flag of 1 moves the rank down by 27, so 2 is listed as -25; the wrap keeps it within
        // 16 bits.
        if (line[field3] == '1')
            rank = wrap16(rank - 27);
        const long long unit = number_at(line, commas[6] + 1);
        const long long mark = number_at(line, commas[7] + 1);
        out += static_cast<char>((static_cast<unsigned char>(category) + 256 - 32) & 0xff);
        // Copies the three texts and the count in one piece. Five commas lie from the flag's end
        // to commas[6], so the length cannot go below zero even when the flag is empty.
        out += "," + std::to_string(rank) + "," + line.substr(field3 + 2, commas[6] - (field3 + 2)) + ",";
        out += unit >= 0 && unit < 6 ? units[unit] : std::to_string(unit);
        out += ",";
        out += mark >= 0 && mark < 15 ? marks[mark] : std::to_string(mark);
        // The rest of the line brings its own line feed, if it has one, so none is added.
        out += "," + line.substr(commas[8] + 1);
    }
    return dos_encoding(out);
}

std::string label(std::string_view data)
{
    std::string found;
    for (std::size_t i = 120; i < data.size() && i < 153 && data[i] != '\0'; ++i)
        found += data[i];
    return found;
}

} // namespace todo::model
