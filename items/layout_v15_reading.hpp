#pragma once
// Reading an item line of the 1.5 CSV item file where it stands: where the
// commas that end its fixed fields are, and what the fields hold.  A line
// holds its fixed fields when it holds the nine commas; the notes are the
// rest of the line.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "common/byte_scan.hpp"
#include "common/number.hpp"
#include "items/layout_v15.hpp"

namespace todo::v15 {

// Where the commas that end the fixed fields stand, from a line's start.
using comma_places = std::array<std::size_t, fixed_field_count>;

// The fields that the reading below needs the ends of: the dash flag is one
// character wide, so the texts and the count start two bytes after it,
// whatever it holds, and are taken as one run up to the count's comma.
constexpr bool end_is_read(item_field field)
{
    return field != dash_flag_field && field != text1_field && field != text2_field && field != text3_field;
}

// The number in `field`, from the comma before it to its own.
inline std::int16_t field_number(const char* line, const comma_places& comma, item_field field)
{
    return read_field_number(line + comma[field - 1] + 1, line + comma[field]);
}

// The category field's byte: the field ends at the first comma, so a line
// that begins with one has that field's terminator as its byte.
inline char category_byte(const char* line, const comma_places& comma)
{
    return comma[category_field] == 0 ? '\0' : line[0];
}

inline bool is_dashed(const char* line, const comma_places& comma)
{
    return line[comma[rank_field] + 1] == '1';
}

// Where the texts and the count start; they run up to the count's comma.
inline std::size_t texts_and_count_start(const comma_places& comma)
{
    return comma[rank_field] + 3;
}

inline std::size_t notes_start(const comma_places& comma)
{
    return comma[mark_field] + 1;
}

// Where the commas of the fixed fields all stand in the first 64 bytes of
// the line, as they mostly do, stores the places that end_is_read names
// and returns true; taking each costs no branch.  Reads 64 bytes whatever
// the size of the line.  Inline in the caller's line, which it is most of.
[[gnu::always_inline]] inline bool find_fixed_fields_in_chunk(std::string_view line, comma_places& comma)
{
    // The bits of the chunk's bytes that are the line's, without a branch on
    // whether the line fills the chunk.
    const std::uint64_t in_line = ~(~std::uint64_t{0} << (line.size() % chunk_size)) |
                                  (std::uint64_t{0} - std::uint64_t{line.size() >= chunk_size});
    std::uint64_t commas = byte_mask(line.data(), ',') & in_line;
    // Bit 63 stands in for a missing comma, so that the bit search has a bit.
    constexpr std::uint64_t stand_in = std::uint64_t{1} << 63;
    bool all_there = false;
    const auto pass = [&]<std::size_t field>(std::integral_constant<std::size_t, field>) {
        if constexpr (field + 1 == fixed_field_count)
            all_there = commas != 0;
        if constexpr (end_is_read(item_field{field}))
            comma[field] = lowest_bit(commas | stand_in);
        commas &= commas - 1;
    };
    [&]<std::size_t... field>(std::index_sequence<field...>) {
        (pass(std::integral_constant<std::size_t, field>{}), ...);
    }(std::make_index_sequence<fixed_field_count>{});
    return all_there;
}

// The fixed fields of an item line that may run past a block: found in the
// first 64 bytes of a line that no earlier block began, as mostly, else
// searched for on from where the line's part in an earlier block left off,
// and kept here once found.
class fixed_field_search {
public:
    // Whether the line, or its part in the block, holds the commas of the
    // fixed fields; where it does, their places are in `comma`.
    [[gnu::always_inline]] bool find(std::string_view line, comma_places& comma)
    {
        if ((found_ | searched_) == 0 && find_fixed_fields_in_chunk(line, comma))
            return true;
        if (found_ < fixed_field_count)
            found_ = find_bytes(',', line.data(), searched_, line.size(), comma_.data(), found_, fixed_field_count);
        comma = comma_;
        return found_ == fixed_field_count;
    }
    // The first `size` bytes of the line, all that a block held of it, hold
    // them not.
    void searched_up_to(std::size_t size) { searched_ = size; }
    // Whether an earlier block held part of the line without them.
    bool goes_on() const { return searched_ > 0; }
    // For the next line.
    void reset()
    {
        found_ = 0;
        searched_ = 0;
    }

private:
    comma_places comma_{};
    std::size_t found_ = 0;
    std::size_t searched_ = 0;
};

} // namespace todo::v15
