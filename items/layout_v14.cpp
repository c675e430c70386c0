/*
 * Takes the '~' escapes out of a note part, a chunk at a time, where copy_unescaped cannot finish
 * in one step.
 */
#include "items/layout_v14.hpp"

#include <algorithm>

namespace todo::v14 {

char* copy_unescaped_slowly(char* to, const char* from, const char* end, bool& escape_pending)
{
    if (escape_pending && from != end) {
        *to++ = *from++;
        escape_pending = false;
    }
    while (from < end) {
        const auto left = static_cast<std::size_t>(end - from);
        // The chunk may reach past `end`; a '~' found there must not count.
        const std::uint64_t escapes = copy_chunk_finding(to, from, note_escape) & first_bits(left);
        if (escapes == 0) {
            const std::size_t step = std::min(left, chunk_size);
            to += step;
            from += step;
            continue;
        }
        const std::size_t before = lowest_bit(escapes);
        // `to` stops on the copied '~', so the byte after it overwrites it: "a~~b" gives "a~b".
        to += before;
        from += before + 1;
        if (from == end) {
            escape_pending = true;
            break;
        }
        *to++ = *from++;
    }
    return to;
}

} // namespace todo::v14
