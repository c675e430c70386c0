#pragma once
// Realistic to-do files for benchmarks and soak runs, the same for the same
// seed: ten category lines, then records of six lines and 0 to 4 notes of
// 10 to 80 characters, some with "~~" in them.

#include <cstdint>
#include <string>

#include "common/dos_text.hpp"

namespace todo::bench {

struct generated {
    std::uint64_t records = 0;
    std::uint64_t bytes = 0; // of the 1.4 text, with CR LF line ends
};

// Writes a 1.4 text file of at least `size` bytes (stopping after the first
// record that reaches it) to `out`; with `as_csv`, writes the 1.5 file
// converted from it instead.
generated generate_todo_file(std::uint64_t size, std::uint64_t seed, bool as_csv, text_writer& out);

} // namespace todo::bench
