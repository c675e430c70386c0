// The 1.4 to 1.5 conversion against a plain model of the layouts, read with
// several block sizes; then the listing of what was written.

#include <algorithm>

#include "fuzz_support.hpp"
#include "in_memory.hpp"

using namespace todo;
using namespace todo::fuzz;

namespace {

char at(const std::string& line, std::size_t pos)
{
    return pos < line.size() ? line[pos] : '\0';
}

int signed_at(const std::string& line, std::size_t pos)
{
    const int byte = static_cast<unsigned char>(at(line, pos));
    return byte >= 128 ? byte - 256 : byte;
}

long long wrap16(long long value)
{
    value = ((value % 65536) + 65536) % 65536;
    return value >= 32768 ? value - 65536 : value;
}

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

std::string model_conversion(std::string_view data)
{
    std::string out;
    bool items = false;
    int index = 0;
    long long category = 0, rank = 0, unit = 0, count = 0;
    std::string text1, text2, text3;
    for (std::string line : model_lines(data)) {
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        if (line == "~") {
            out += '\n';
            items = true;
            index = 0;
            continue;
        }
        if (!items) {
            out += static_cast<char>((signed_at(line, 0) + 49) & 0xff);
            out += ':' + (line.size() > 2 ? line.substr(2) : std::string()) + '\n';
            continue;
        }
        if (index == 0) {
            category = signed_at(line, 0) - '0';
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
                if (line[i] == '~')
                    ++i;
                if (i < line.size())
                    out += line[i];
            }
            out += '\t';
        }
        index = std::min(index + 1, 6);
    }
    if (!items)
        out += '\n';
    return model_dos_encoding(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string_view data = as_text(bytes, size);
    const std::string expected = model_conversion(data);
    for (const std::size_t block : {block_sizes[0], block_sizes[1], block_sizes[2]})
        require(test::convert_in_memory(data, block) == expected, "conversion matches the model at every block size");
    require(line_feeds_follow_crs(expected), "every LF written follows a CR");

    const std::string listing = test::list_in_memory(expected);
    require(line_feeds_follow_crs(listing), "every LF listed follows a CR");
    require(!listing.empty() && listing.substr(0, 2) == "\r\n", "the listing starts with an empty line");
    return 0;
}
