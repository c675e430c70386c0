#pragma once
// Plain, byte-at-a-time models of the DOS text stream that the fuzz targets
// hold the block-wise code against, and the check that stops a run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/dos_text.hpp"

namespace todo::fuzz {

// Block sizes every target reads with: one byte, an odd small size, and
// the programs' own.
inline constexpr std::size_t block_sizes[] = {1, 7, 64 * 1024, default_block_size};

inline void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "broken property: %s\n", what);
        std::abort();
    }
}

// The lines of `data` as DOS text: cut at the first 0x1A, CRs dropped, each
// line with its line feed, the last one without where the data has none.
inline std::vector<std::string> model_lines(std::string_view data)
{
    std::vector<std::string> lines;
    std::string line;
    for (const char c : data) {
        if (c == '\x1a')
            break;
        if (c == '\r')
            continue;
        line += c;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

inline std::string model_dos_encoding(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

inline std::vector<std::string> read_lines(std::string_view data, std::size_t block_size)
{
    text_reader in(data, block_size);
    std::vector<std::string> lines;
    std::string_view line;
    while (in.read_line(line))
        lines.emplace_back(line);
    require(!in.failed(), "reading from memory never fails");
    return lines;
}

// Every line feed in written DOS text comes right after a CR.
inline bool line_feeds_follow_crs(std::string_view written)
{
    for (std::size_t i = 0; i < written.size(); ++i)
        if (written[i] == '\n' && (i == 0 || written[i - 1] != '\r'))
            return false;
    return true;
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace todo::fuzz
