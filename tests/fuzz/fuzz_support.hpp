#pragma once
// What the fuzz targets share: the block sizes, the plain models, and the
// check that stops a run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/dos_text.hpp"
#include "in_memory.hpp"
#include "models.hpp"

namespace todo::fuzz {

// Block sizes every target reads with: one byte and an odd small size, at
// which lines mostly run past a block and go the general way; 2 KiB, as a
// DOS program's, at which whole lines go the fast way in many stretches of
// a small writer's buffer; and 64 KiB and the programs' own, at which they
// go it in few.
inline constexpr std::size_t block_sizes[] = {1, 7, 2048, 64 * 1024, sys::block_size};

inline void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "broken property: %s\n", what);
        std::abort();
    }
}

inline std::vector<std::string> model_lines(std::string_view data)
{
    return model::lines(data);
}

inline std::string model_dos_encoding(std::string_view text)
{
    return model::dos_encoding(text);
}

inline std::vector<std::string> read_lines(std::string_view data, std::size_t block_size)
{
    text_reader in(data, block_size);
    const auto lines = test::read_lines(in);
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
