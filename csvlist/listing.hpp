#pragma once
// The expanded listing of a 1.5 CSV item file: category letters in upper
// case, the dash flag folded into the rank, the interval unit and the mark
// spelled out.  It streams: an item line is kept only up to its ninth
// comma, where its fixed fields end, and its notes are copied in bulk.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/dos_text.hpp"
#include "common/line_loop.hpp"

namespace todo {

inline constexpr std::array<std::string_view, 6> unit_names = {
    "Non", "Days", "Weeks", "Months", "Years", "Always"};
inline constexpr std::array<std::string_view, 15> mark_names = {
    "-", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N"};

// The first ten lines of the file are taken as category lines and the
// eleventh as the empty line, whatever they hold; every further line is an
// item line.
inline constexpr std::uint64_t category_line_count = 10;

// Writes the whole listing of the 1.5 file that `in` reads, starting with
// its empty line, and flushes `out`.  It stops at the first failed write.
// An item line, e.g. "d,2,0,t1,t2,t3,7,1,0,notes", is listed as
// "D,2,t1,t2,t3,7,Days,-,notes"; one without the nine commas of the fixed
// fields is listed as it stands.
run_end list_text(text_reader& in, text_writer& out);

// Each form of the lister that the build has and the processor runs, by
// name, for the tests: each lists as list_text does, its walk through a
// block's whole lines in the target's own instructions or, on x86-64
// where the processor has them, in AVX2's and BMI's.
using listing_form = kernel_form<run_end(text_reader&, text_writer&)>;
std::span<const listing_form> listing_forms();

// How the lister claims room for a stretch of whole lines, and the most
// room it claims at once, and so reserves, with blocks of `block_size`.
stretch_rule listing_stretch();
std::size_t listing_reserve(std::size_t block_size);

} // namespace todo
