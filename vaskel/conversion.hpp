#pragma once
// Turning a 1.4 text file into a 1.5 CSV item file as it streams.  Each
// line is worked on where it stands in the reader's block and its part of
// the 1.5 file written straight into the writer's buffer; a line that runs
// past the end of a block is worked on in parts, so only a record's item
// front (held back until its sixth line gives the dash flag) is ever kept.

#include <cstddef>

#include "common/dos_text.hpp"
#include "common/line_loop.hpp"

namespace todo {

// Converts the whole 1.4 file that `in` reads into `out`, and flushes
// `out`.  It stops at the first failed write; after a failed read, or when
// memory runs out, what was converted before is flushed.
run_end convert_text(text_reader& in, text_writer& out);

// How the converter claims room for a stretch of whole lines, and the most
// room it claims at once, and so reserves, with blocks of `block_size`.
stretch_rule conversion_stretch();
std::size_t conversion_reserve(std::size_t block_size);

} // namespace todo
