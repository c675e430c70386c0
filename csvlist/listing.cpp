#include "csvlist/listing.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "common/byte_scan.hpp"
#include "common/bytes.hpp"
#include "common/dos_line_end.hpp"
#include "common/line_loop.hpp"
#include "common/number.hpp"
#include "items/layout_v15.hpp"
#include "items/layout_v15_reading.hpp"

// A DOS program (the freestanding build) takes every item line the general
// way: in its 16-bit code the common form below is no faster (0.288 s
// against 0.283 on 300 KB under DOSBox), and would grow its code by 1,168
// bytes.
#if __STDC_HOSTED__
#define TODO_COMMON_ITEMS 1
#endif

// Most processors of the SSE2 target have AVX2 and BMI too, which the
// target does not assume: the walk through a block's whole lines, where
// most of the lister's work is, is built a second time for them and chosen
// at the start, as the block scan is.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TODO_AVX2_ITEMS 1
#endif

namespace todo {
namespace {

using v15::comma_places;

// Runs up to these sizes are copied as one span of this size, whatever their
// size, where that much can be read: a branch on the size of each run would
// mostly be guessed wrong.  Texts and count run to about 50 bytes; notes to
// a few hundred.
constexpr std::size_t texts_span = 64;
constexpr std::size_t notes_span = 128;
// An item line of the common form (write_common_item) has its notes copied
// as one span of this size, which nearly all notes fit, on a 64-bit target;
// elsewhere, as one of the general span.
constexpr std::size_t common_notes_span = sizeof(std::size_t) >= 8 ? 256 : notes_span;
// A unit's or a mark's name is copied as this many bytes, whatever its size.
constexpr std::size_t padded_name_size = 8;
constexpr std::size_t longest_name = [] {
    std::size_t longest = 0;
    for (const auto name : unit_names)
        longest = std::max(longest, name.size());
    for (const auto name : mark_names)
        longest = std::max(longest, name.size());
    return longest;
}();
static_assert(longest_name <= padded_name_size);
// The most that an item line writes besides the texts and notes it copies:
// its category letter (a CR LF at worst), its rank, unit and mark, each
// name or number at its longest, their five commas and the line end.
constexpr std::size_t item_fixed_size =
    2 + longest_16_bit_decimal + 2 * std::max(longest_name, longest_16_bit_decimal) + 5 + 2;
// The furthest past its end that a copy, a name or a number may be
// written: the notes' span, where they are copied in one.
constexpr std::size_t most_overrun =
    std::max({copy_bytes_overrun, copy_in_span_overrun(texts_span), copy_in_span_overrun(notes_span),
              common_notes_span, write_decimal_overrun, padded_name_size - 1});
// What is claimed for a line, or the part of one, beyond what its bytes
// are worth.
constexpr std::size_t line_slack = item_fixed_size + most_overrun;
static_assert(line_slack >= item_fixed_size + copy_in_span_overrun(notes_span),
              "room for an item line's fixed fields, and for its notes copied as one span");
// A 1.5 line gives at most this many bytes for each of its own, line feed
// included: a line of one byte gives a line end of two, an item line of ten
// (its nine commas and line feed) up to eighteen.
constexpr std::size_t most_written_per_byte = 2;
// The room of a stretch of whole lines, walked up to three chunks at a time.
constexpr stretch_rule whole_line_stretch = {most_written_per_byte, item_fixed_size, most_overrun,
                                             line_steps::by_three_chunks};
// The most that a claim asks for: a stretch that begins with a line of a
// whole block and the CR of a line kept from the block before, whose text
// was empty, or a line begun of up to a block.
constexpr std::size_t most_claimed(std::size_t block_size)
{
    return whole_line_stretch.most_room(block_size + 1);
}

// What a line of the 1.5 file is to the lister, from where it stands.
enum class line_kind : std::uint8_t { category, empty, item };

line_kind kind_of_line(std::uint64_t number)
{
    if (number > category_line_count)
        return line_kind::item;
    return number == category_line_count ? line_kind::empty : line_kind::category;
}

// The work of the 1.5 file's lines on the listing, for the block loop.
// Each line is worked on where it stands in the reader's block and written
// straight into room claimed in the writer's buffer.
class lister {
public:
    // How the lister walks through a block's whole lines, from `start` on;
    // returns where the rest of the block starts.
    using whole_line_walker = std::size_t (lister::*)(text_reader& in, std::size_t start);
    // A line longer than `long_line` is written in parts, not into room
    // claimed for it whole, so that it is held only once, in the reader's
    // block.
    lister(text_writer& writer, std::size_t longest_whole, whole_line_walker walker)
        : out(writer), long_line(longest_whole), walk_whole_lines_(walker)
    {
    }

    void start() { out.put('\n'); }
    bool carries_a_line() const { return carried.has_value(); }
    void continue_line(std::string_view part);
    void end_line(line_end end);
    std::size_t whole_lines(text_reader& in, std::size_t start);
    bool head_is_in(std::string_view part);
    void begin_line(text_reader& in, std::string_view head);
    void last_line(text_reader& in, std::string_view line);
    void finish() {}

    // What the lines' rules work with.
    text_writer& out;
    const std::size_t long_line;
    // The fixed fields of the item line begun, which may run past a block.
    v15::fixed_field_search fields;

    // The walkers, in the target's own instructions and, where the build
    // has it, in AVX2's.
    std::size_t walk_whole_lines_baseline(text_reader& in, std::size_t start);
#if defined(TODO_AVX2_ITEMS)
    std::size_t walk_whole_lines_avx2(text_reader& in, std::size_t start);
#endif

private:
    template <typename Bytes>
    std::size_t walk_whole_lines(text_reader& in, std::size_t start);

    const whole_line_walker walk_whole_lines_;
    std::uint64_t line_number = 0; // of the next line to begin
    std::optional<line_kind> carried; // the kind of a line begun in an earlier block
};

// The reader keeps a chunk of bytes after the data of its block.
inline const char* readable_end_of(text_reader& in)
{
    return in.data() + in.end() + chunk_size;
}

inline char* write_lowered_by_32(char* out, char c)
{
    return v15::write_character(out, static_cast<unsigned char>(c) - 32);
}

inline char* end_of(char* out, line_end end)
{
    return end == line_end::line_feed ? write_dos_line_end(out) : out;
}

// A name padded so that it is copied with one store.
struct padded_name {
    char text[padded_name_size];
    std::uint8_t size;
};

template <std::size_t N>
constexpr std::array<padded_name, N> padded(const std::array<std::string_view, N>& names)
{
    std::array<padded_name, N> table{};
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t c = 0; c < names[i].size(); ++c)
            table[i].text[c] = names[i][c];
        table[i].size = static_cast<std::uint8_t>(names[i].size());
    }
    return table;
}

constexpr auto padded_unit_names = padded(unit_names);
constexpr auto padded_mark_names = padded(mark_names);

inline char* write_padded(char* out, const padded_name& name)
{
    std::memcpy(out, name.text, sizeof name.text);
    return out + name.size;
}

template <std::size_t N>
inline char* write_name_or_number(char* out, const std::array<padded_name, N>& names, std::int16_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return write_decimal(out, index);
    return write_padded(out, names[static_cast<std::size_t>(index)]);
}

// The category and the rank of an expanded item line, with their commas.
inline char* write_category_and_rank(char* out, const char* line, const comma_places& comma)
{
    const int dashed = static_cast<int>(27u & all_if(v15::is_dashed(line, comma)));
    const auto rank = static_cast<std::int16_t>(v15::field_number(line, comma, v15::rank_field) - dashed);
    out = write_lowered_by_32(out, v15::category_byte(line, comma));
    *out++ = ',';
    return v15::write_number_field(out, rank);
}

// The unit's and the mark's names of an expanded item line, after the
// comma that ends its texts and count, and with their own.  A unit and a
// mark of one digit each, both with a name, as they mostly are, take one
// branch for both.
[[gnu::always_inline]] inline char* write_unit_and_mark(char* out, const char* line, const comma_places& comma)
{
    *out++ = ',';
    const std::size_t unit_at = comma[v15::count_field] + 1;
    const std::size_t mark_at = comma[v15::unit_field] + 1;
    const std::size_t unit_size = comma[v15::unit_field] - unit_at;
    const std::size_t mark_size = comma[v15::mark_field] - mark_at;
    const unsigned unit = detail::digit_value(line[unit_at]);
    const unsigned mark = detail::digit_value(line[mark_at]);
    static_assert(padded_mark_names.size() > 9, "every mark of one digit has a name");
    if ((unit_size == 1) & (mark_size == 1) & (unit < padded_unit_names.size()) & (mark <= 9)) {
        out = write_padded(out, padded_unit_names[unit]);
        *out++ = ',';
        out = write_padded(out, padded_mark_names[mark]);
        *out++ = ',';
        return out;
    }
    out = write_name_or_number(out, padded_unit_names, v15::field_number(line, comma, v15::unit_field));
    *out++ = ',';
    out = write_name_or_number(out, padded_mark_names, v15::field_number(line, comma, v15::mark_field));
    *out++ = ',';
    return out;
}

// The front of an expanded item line, from the commas of its fixed fields.
inline char* write_expanded_front(char* out, const char* line, const comma_places& comma, const char* readable_end)
{
    const std::size_t texts_and_count = v15::texts_and_count_start(comma);
    out = write_category_and_rank(out, line, comma);
    out = copy_in_span(out, line + texts_and_count, comma[v15::count_field] - texts_and_count, texts_span,
                       readable_end);
    return write_unit_and_mark(out, line, comma);
}

#if defined(TODO_COMMON_ITEMS)
// What write_common_item reads of a line, from its start: its first chunk,
// the texts' span from their start, and the unit and the mark and the
// notes' span after the count's comma, all of which stand in that chunk.
constexpr std::size_t common_item_reach = chunk_size + 4 + common_notes_span;

// The 2 or 4 bytes at `from`, the first the lowest.
template <typename Word>
inline std::uint32_t load_little_endian(const char* from)
{
    static_assert(sizeof(Word) == 2 || sizeof(Word) == 4);
    Word bytes = 0;
    std::memcpy(&bytes, from, sizeof bytes);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof(Word) == 2)
            bytes = __builtin_bswap16(bytes);
        else
            bytes = __builtin_bswap32(bytes);
    }
    return bytes;
}

// Whether each byte of `bytes` is at most the byte of `limits` in its
// place, each limit below 0x80.  The sum sets the top bit of each byte over
// its limit; a byte that carries into the next had its own top bit set.
constexpr bool bytes_at_most(std::uint32_t bytes, std::uint32_t limits)
{
    return ((bytes | (bytes + (0x7f7f7f7fu - limits))) & 0x80808080u) == 0;
}

// The byte work of an item line of the common form, in the target's own
// forms, and in AVX2's where the processor has it.
struct baseline_bytes {
    static std::uint64_t commas(const char* chunk) { return byte_mask(chunk, ','); }
    template <std::size_t span>
    static void copy(char* to, const char* from)
    {
        copy_span<span>(to, from);
    }
};

#if defined(TODO_AVX2_ITEMS)
struct avx2_bytes {
    [[gnu::target("avx2")]] static __m256i load(const char* from)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    }
    [[gnu::target("avx2")]] static std::uint64_t commas(const char* chunk)
    {
        const __m256i comma = _mm256_set1_epi8(',');
        const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(load(chunk), comma)));
        const auto high =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(load(chunk + 32), comma)));
        return low | std::uint64_t{high} << 32;
    }
    template <std::size_t span>
    [[gnu::target("avx2")]] static void copy(char* to, const char* from)
    {
        static_assert(span % 32 == 0);
#pragma GCC unroll 8
        for (std::size_t i = 0; i < span; i += 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), load(from + i));
    }
};

// Asked once, before the first block.
const bool processor_has_avx2_and_bmi = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
}();
#endif

// The ranks of the common form as they are written, with their comma,
// "-27," to "99,", for the rank plus 27, each padded so that it is copied
// with one store.
struct padded_rank {
    char text[7];
    std::uint8_t size;
};
constexpr auto common_ranks = [] {
    std::array<padded_rank, 27 + 100> table{};
    for (int rank = -27; rank < 100; ++rank) {
        padded_rank& field = table[static_cast<std::size_t>(rank + 27)];
        const auto magnitude = static_cast<unsigned>(rank < 0 ? -rank : rank);
        std::size_t size = 0;
        if (rank < 0)
            field.text[size++] = '-';
        if (magnitude >= 10)
            field.text[size++] = static_cast<char>('0' + magnitude / 10);
        field.text[size++] = static_cast<char>('0' + magnitude % 10);
        field.text[size++] = ',';
        field.size = static_cast<std::uint8_t>(size);
    }
    return table;
}();
static_assert(sizeof(padded_rank) == 8);

// The names of the unit and the mark of the common form, each with its
// comma, for the unit times ten plus the mark: "Non,-," to "Always,I,",
// padded so that a pair is copied with one store.
struct padded_name_pair {
    char text[15];
    std::uint8_t size;
};
constexpr std::size_t marks_of_one_digit = 10;
static_assert(mark_names.size() >= marks_of_one_digit, "every mark of one digit has a name");
constexpr auto common_unit_and_mark_names = [] {
    std::array<padded_name_pair, unit_names.size() * marks_of_one_digit> table{};
    for (std::size_t unit = 0; unit < unit_names.size(); ++unit) {
        for (std::size_t mark = 0; mark < marks_of_one_digit; ++mark) {
            padded_name_pair& pair = table[unit * marks_of_one_digit + mark];
            std::size_t size = 0;
            for (const std::string_view name : {unit_names[unit], mark_names[mark]}) {
                for (const char c : name)
                    pair.text[size++] = c;
                pair.text[size++] = ',';
            }
            pair.size = static_cast<std::uint8_t>(size);
        }
    }
    return table;
}();
static_assert(sizeof(padded_name_pair) == 16 && 2 * longest_name + 2 <= sizeof padded_name_pair{}.text);

// Writes an item line of the common form, as most are, with one branch on
// whether it is of that form: a category of one byte that is not lowered to
// a line feed, a rank of one or two digits, a dash flag of one byte, its
// seventh comma in its first chunk but the last byte, a unit and a mark of
// one digit each, both with names, and notes that the notes' span holds.
// The front of the line is taken from the pattern of its commas, so that
// only the count's comma is searched for.  Returns where it stopped, or
// nullptr, having written nothing, for any other line, and for one that
// stands too near the end of what may be read.
template <typename Bytes>
[[gnu::always_inline]] inline char* write_common_item(char* out, std::string_view line, const char* readable_end)
{
    const char* const text = line.data();
    if (static_cast<std::size_t>(readable_end - text) < common_item_reach)
        return nullptr;
    const std::uint64_t commas = Bytes::commas(text);
    // "c,r,d," or "c,rr,d,": the commas of the first seven bytes, less the
    // seventh of the first form, which is the texts' first.
    const bool one_digit = (commas & 0x3f) == 0x2a;
    const bool two_digits = (commas & 0x7f) == 0x52;
    const std::size_t texts_at = 6 + std::size_t{two_digits};
    // The commas that end the three texts, then the count's.
    std::uint64_t texts = commas & ~std::uint64_t{0x3f} << std::size_t{two_digits};
    texts &= texts - 1;
    texts &= texts - 1;
    texts &= texts - 1;
    // Bit 63 stands in for a missing comma, which the test below refuses.
    const std::size_t count_end = lowest_bit(texts | std::uint64_t{1} << 63);
    // The rank's digits, each 0 to 9 where it is one; the byte after a
    // lone digit, its comma, as 0.
    const std::uint32_t rank_digits =
        (load_little_endian<std::uint16_t>(text + 2) ^ 0x3030u) & (0xffu | all_if(two_digits) << 8);
    // The unit's digit, its comma, the mark's digit and its comma, as the
    // unit, 0, the mark and 0 where they stand so.
    const std::uint32_t unit_and_mark = load_little_endian<std::uint32_t>(text + count_end + 1) ^ 0x2c302c30u;
    const std::size_t notes_at = count_end + 5;
    const std::size_t notes_size = line.size() - notes_at;
    constexpr std::uint32_t unit_and_mark_limits = (marks_of_one_digit - 1) << 16 | (unit_names.size() - 1);
    const bool rank_in_digits = bytes_at_most(rank_digits, 0x0909u);
    const bool unit_and_mark_named = bytes_at_most(unit_and_mark, unit_and_mark_limits);
    const bool common = (one_digit | two_digits) & rank_in_digits & (count_end < chunk_size - 1) &
                        unit_and_mark_named & (notes_size <= common_notes_span) & (text[0] != '*');
    if (!common)
        return nullptr;
    const unsigned first_digit = rank_digits & 0xff;
    const unsigned unit = unit_and_mark & 0xff;
    const unsigned mark = unit_and_mark >> 16;

    out[0] = static_cast<char>(static_cast<unsigned char>(text[0]) - 32);
    out[1] = ',';
    out += 2;
    // The rank, 0 to 99, lowered by 27 where the dash flag is 1.
    const int rank = static_cast<int>(first_digit + (first_digit * 9 & all_if(two_digits)) + (rank_digits >> 8)) -
                     static_cast<int>(27u & all_if(text[texts_at - 2] == '1'));
    const padded_rank& rank_field = common_ranks[static_cast<std::size_t>(rank + 27)];
    std::memcpy(out, &rank_field, sizeof rank_field);
    out += rank_field.size;
    // The texts and the count, with the comma after them.
    Bytes::template copy<texts_span>(out, text + texts_at);
    out += count_end + 1 - texts_at;
    const padded_name_pair& names = common_unit_and_mark_names[unit * marks_of_one_digit + mark];
    std::memcpy(out, &names, sizeof names);
    out += names.size;
    Bytes::template copy<common_notes_span>(out, text + notes_at);
    return out + notes_size;
}

#else
struct baseline_bytes {};
#endif

// What each kind of line writes, each a line_rule whose heads are handed
// `readable_end`, up to which the bytes after a line may be read.

// Lines 0 to 9 with their first byte lowered by 32.
struct category_line {
    static bool head_is_in(lister&, std::string_view part) { return !part.empty(); }
    static char* head(lister&, char* p, std::string_view line, const char*)
    {
        if (line.empty())
            return p;
        p = write_lowered_by_32(p, line[0]);
        return copy_bytes(p, line.data() + 1, line.size() - 1);
    }
    static void middle(lister& c, std::string_view part)
    {
        c.out.commit(copy_bytes(c.out.claim(part.size() + line_slack), part.data(), part.size()));
    }
    static char* end(lister&, char* p, line_end end) { return end_of(p, end); }
    static char* whole(lister& c, char* p, std::string_view line, const char* readable_end)
    {
        return end(c, head(c, p, line, readable_end), line_end::line_feed);
    }
};

// Line 10 is listed as an empty line, whatever it holds.
struct empty_line {
    static bool head_is_in(lister&, std::string_view part) { return !part.empty(); }
    static char* head(lister&, char* p, std::string_view, const char*) { return write_dos_line_end(p); }
    static void middle(lister&, std::string_view) {}
    static char* end(lister&, char* p, line_end) { return p; }
    static char* whole(lister& c, char* p, std::string_view line, const char* readable_end)
    {
        return head(c, p, line, readable_end);
    }
};

// Every further line, expanded where it holds the fixed fields, else as it
// stands.
struct item_line {
    static bool head_is_in(lister& c, std::string_view part)
    {
        comma_places comma;
        if (c.fields.find(part, comma))
            return true;
        c.fields.searched_up_to(part.size());
        return false;
    }
    // Not inline, so that what it calls is inlined into it: one call a line.
    static char* head(lister& c, char* p, std::string_view line, const char* readable_end);
    static void middle(lister& c, std::string_view part) { category_line::middle(c, part); }
    static char* end(lister&, char* p, line_end end) { return end_of(p, end); }
    static char* whole(lister& c, char* p, std::string_view line, const char* readable_end)
    {
        return whole_with<baseline_bytes>(c, p, line, readable_end);
    }
    template <typename Bytes>
    [[gnu::always_inline]] static char* whole_with(lister& c, char* p, std::string_view line,
                                                   const char* readable_end)
    {
#if defined(TODO_COMMON_ITEMS)
        if (char* const written = write_common_item<Bytes>(p, line, readable_end))
            return write_dos_line_end(written);
#endif
        return end(c, head(c, p, line, readable_end), line_end::line_feed);
    }
    // A line too long to claim room for whole: its texts and count, and
    // its notes, through the writer's buffer in parts.
    static char* head_of_long(lister& c, std::string_view line);
};

static_assert(line_rule<category_line, lister, const char*> && line_rule<empty_line, lister, const char*> &&
              line_rule<item_line, lister, const char*>);

char* item_line::head(lister& c, char* p, std::string_view line, const char* readable_end)
{
    comma_places comma;
    const bool expanded = c.fields.find(line, comma);
    c.fields.reset();
    if (!expanded)
        return copy_bytes(p, line.data(), line.size());
    p = write_expanded_front(p, line.data(), comma, readable_end);
    const std::size_t notes = v15::notes_start(comma);
    return copy_in_span(p, line.data() + notes, line.size() - notes, notes_span, readable_end);
}

char* item_line::head_of_long(lister& c, std::string_view line)
{
    comma_places comma;
    const bool expanded = c.fields.find(line, comma);
    c.fields.reset();
    if (!expanded) {
        c.out.put_long(line);
        return c.out.claim(line_slack);
    }
    const std::size_t texts_and_count = v15::texts_and_count_start(comma);
    c.out.commit(write_category_and_rank(c.out.claim(line_slack), line.data(), comma));
    c.out.put_long(std::string_view(line.data() + texts_and_count, comma[v15::count_field] - texts_and_count));
    c.out.commit(write_unit_and_mark(c.out.claim(line_slack), line.data(), comma));
    const std::size_t notes = v15::notes_start(comma);
    c.out.put_long(std::string_view(line.data() + notes, line.size() - notes));
    return c.out.claim(line_slack);
}

// Calls `work` with the rule of `kind`.  The switch names every kind, so
// that one left out is a warning.
template <typename Work>
decltype(auto) with_rule(line_kind kind, Work work)
{
    switch (kind) {
    case line_kind::category:
        return work(category_line{});
    case line_kind::empty:
        return work(empty_line{});
    case line_kind::item:
        return work(item_line{});
    }
    // No value but those named above is ever made.
    std::abort();
}

// Room is claimed a stretch of lines at a time, so that no line has to
// ask.  Item lines, which most lines are, take their rule without a
// look-up.
std::size_t lister::whole_lines(text_reader& in, std::size_t start)
{
    // An item line whose fixed fields the blocks before did not hold was
    // kept whole, however long.  It is listed on its own, as a line begun,
    // so that it is not held a second time in the room of a stretch.
    if (fields.goes_on()) {
        text_reader::line_feed_cursor at = in.cursor();
        std::size_t lf = 0;
        if (!in.next_long_line_feed(at, lf))
            return start;
        in.set_cursor(at);
        begin_line(in, in.text_between(start, lf));
        end_line(line_end::line_feed);
        start = lf + 1;
    }
    return (this->*walk_whole_lines_)(in, start);
}

template <typename Bytes>
[[gnu::always_inline]] inline std::size_t lister::walk_whole_lines(text_reader& in, std::size_t start)
{
    const char* const readable_end = readable_end_of(in);
    const auto claim_room = [this](std::size_t room) { return out.claim(room); };
    whole_line_walk<whole_line_stretch, decltype(claim_room)> walk(in, out, start, claim_room);
    char*& p = walk.p;
    std::string_view line;
    // Kept here, where it can stay in a register, while the walk goes on.
    std::uint64_t number = line_number;
    while (walk.next(line)) {
        const line_kind kind = kind_of_line(number++);
        if (kind == line_kind::item)
            p = item_line::whole_with<Bytes>(*this, p, line, readable_end);
        else
            p = with_rule(kind, [&](auto rule) { return rule.whole(*this, p, line, readable_end); });
    }
    line_number = number;
    return walk.end();
}

std::size_t lister::walk_whole_lines_baseline(text_reader& in, std::size_t start)
{
    return walk_whole_lines<baseline_bytes>(in, start);
}

#if defined(TODO_AVX2_ITEMS)
[[gnu::target("avx2,bmi,bmi2")]] std::size_t lister::walk_whole_lines_avx2(text_reader& in, std::size_t start)
{
    return walk_whole_lines<avx2_bytes>(in, start);
}
#endif

bool lister::head_is_in(std::string_view part)
{
    return with_rule(kind_of_line(line_number), [&](auto rule) { return rule.head_is_in(*this, part); });
}

void lister::begin_line(text_reader& in, std::string_view head)
{
    const line_kind kind = kind_of_line(line_number++);
    carried = kind;
    if (kind == line_kind::item && head.size() > long_line) {
        out.commit(item_line::head_of_long(*this, head));
        return;
    }
    char* const p = out.claim(head.size() + line_slack);
    out.commit(with_rule(kind, [&](auto rule) { return rule.head(*this, p, head, readable_end_of(in)); }));
}

void lister::continue_line(std::string_view part)
{
    with_rule(*carried, [&](auto rule) { rule.middle(*this, part); });
}

void lister::end_line(line_end end)
{
    char* const p = out.claim(line_slack);
    out.commit(with_rule(*carried, [&](auto rule) { return rule.end(*this, p, end); }));
    carried.reset();
}

void lister::last_line(text_reader& in, std::string_view line)
{
    begin_line(in, line);
    end_line(line_end::end_of_data);
}

run_end list_with(text_reader& in, text_writer& out, lister::whole_line_walker walker)
{
    out.reserve(most_claimed(in.block_size()));
    lister tool(out, in.block_size(), walker);
    return walk_lines(in, out, tool);
}

run_end list_baseline(text_reader& in, text_writer& out)
{
    return list_with(in, out, &lister::walk_whole_lines_baseline);
}

#if defined(TODO_AVX2_ITEMS)
run_end list_avx2(text_reader& in, text_writer& out)
{
    return list_with(in, out, &lister::walk_whole_lines_avx2);
}
#endif

} // namespace

run_end list_text(text_reader& in, text_writer& out)
{
#if defined(TODO_AVX2_ITEMS)
    if (processor_has_avx2_and_bmi)
        return list_avx2(in, out);
#endif
    return list_baseline(in, out);
}

std::span<const listing_form> listing_forms()
{
    static constexpr listing_form forms[] = {
        {"baseline", list_baseline},
#if defined(TODO_AVX2_ITEMS)
        {"AVX2", list_avx2},
#endif
    };
    std::size_t runs_here = std::size(forms);
#if defined(TODO_AVX2_ITEMS)
    runs_here -= std::size_t{!processor_has_avx2_and_bmi};
#endif
    return {forms, runs_here};
}

stretch_rule listing_stretch()
{
    return whole_line_stretch;
}

std::size_t listing_reserve(std::size_t block_size)
{
    return most_claimed(block_size);
}

} // namespace todo
