#include "items/listing.hpp"

#include <new>
#include <string>

#include "common/byte_scan.hpp"
#include "common/number.hpp"
#include "items/layout_v15.hpp"

namespace todo {
namespace {

// Runs up to these sizes are copied as one span of this size, whatever their
// size, where that much can be read: a branch on the size of each run would
// mostly be guessed wrong.  Texts and count run to about 50 bytes; notes to
// a few hundred.
constexpr std::size_t texts_span = 64;
constexpr std::size_t notes_span = 128;
// The most a line writes besides its text, with the copies' overrun.
constexpr std::size_t line_slack = notes_span + 32;
// A 1.5 line gives at most this many bytes for each of its own, line feed
// included: a line of one byte gives a line end of two, an item line of ten
// (its nine commas and line feed) up to eighteen.
constexpr std::size_t most_written_per_byte = 2;
// A line longer than this is written in parts, not into room claimed for
// it whole, so that it is held only once, in the reader's block.
constexpr std::size_t long_line = default_block_size;

enum class line_end : std::uint8_t { line_feed, end_of_data, later };
enum class line_rest : std::uint8_t { none, copied, ignored };

struct listing {
    std::uint64_t line_number = 0; // of the next line to begin
    line_rest rest = line_rest::none;
    // An item line whose fixed fields run past a block: where its first
    // commas are, from its start, and how much of it has been looked at.
    std::array<std::size_t, fixed_field_count> comma{};
    std::size_t commas_found = 0;
    std::size_t searched = 0;
};

// A name padded so that it is copied with one store.
struct padded_name {
    char text[8];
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

template <std::size_t N>
inline char* write_name_or_number(char* out, const std::array<padded_name, N>& names, std::int16_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return write_decimal(out, index);
    const padded_name& name = names[static_cast<std::size_t>(index)];
    std::memcpy(out, name.text, sizeof name.text);
    return out + name.size;
}

// Copies `size` bytes; where `size` is at most `span` and `span` bytes from
// `from` are before `readable_end`, it copies `span` bytes.
inline char* copy_run(char* to, const char* from, std::size_t size, std::size_t span, const char* readable_end)
{
    if (size <= span && span <= static_cast<std::size_t>(readable_end - from)) {
#if defined(__SSE2__)
#pragma GCC unroll 16
        for (std::size_t i = 0; i < span; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
#else
        std::memcpy(to, from, span);
#endif
        return to + size;
    }
    return copy_bytes(to, from, size);
}

inline char* write_lowered_by_32(char* out, char c)
{
    return v15::write_character(out, static_cast<unsigned char>(c) - 32);
}

// All bits set where `condition` holds, for choices that the compiler would
// otherwise make with a branch.
inline unsigned all_if(bool condition)
{
    return 0u - static_cast<unsigned>(condition);
}

// The rank, one or two digits in most lines, read without a branch on which;
// reads 2 bytes from `text` whatever the size of the field.
inline std::int16_t read_rank(const char* text, const char* end)
{
    const auto size = static_cast<std::size_t>(end - text);
    const unsigned first = static_cast<unsigned>(static_cast<unsigned char>(text[0])) - '0';
    const unsigned second = static_cast<unsigned>(static_cast<unsigned char>(text[1])) - '0';
    const bool two = size == 2;
    if ((size - 1 < 2) & (first <= 9) & (!two | (second <= 9)))
        return static_cast<std::int16_t>(first + ((first * 9 + second) & all_if(two)));
    return read_field_number(text, end);
}

// The front of an expanded item line, from the first nine commas of the line.
inline char* write_expanded_front(char* out, const char* line, const std::array<std::size_t, fixed_field_count>& comma,
                                  const char* readable_end)
{
    // Field 1 ends at the first comma, so a line that begins with one has
    // the terminator as its category byte.
    const char category = comma[0] == 0 ? '\0' : line[0];
    const std::size_t field3 = comma[1] + 1;
    const auto rank = static_cast<std::int16_t>(read_rank(line + comma[0] + 1, line + comma[1]) -
                                                static_cast<int>(27 & all_if(line[field3] == '1')));
    // Field 3 is one character wide, so the texts and the count start two
    // bytes after it, whatever it holds; they run up to the seventh comma.
    const std::size_t texts_and_count = field3 + 2;
    out = write_lowered_by_32(out, category);
    *out++ = ',';
    out = v15::write_number_field(out, rank);
    out = copy_run(out, line + texts_and_count, comma[6] - texts_and_count, texts_span, readable_end);
    *out++ = ',';
    out = write_name_or_number(out, padded_unit_names, read_field_number(line + comma[6] + 1, line + comma[7]));
    *out++ = ',';
    out = write_name_or_number(out, padded_mark_names, read_field_number(line + comma[7] + 1, line + comma[8]));
    *out++ = ',';
    return out;
}

inline char* end_of(char* out, line_end end)
{
    return end == line_end::line_feed ? v15::write_line_end(out) : out;
}

void begin_category_line(listing& state, std::string_view line, line_end end, text_writer& out)
{
    char* p = out.claim(line.size() + line_slack);
    if (!line.empty()) {
        p = write_lowered_by_32(p, line[0]);
        p = copy_bytes(p, line.data() + 1, line.size() - 1);
    }
    if (end == line_end::later)
        state.rest = line_rest::copied;
    out.commit(end_of(p, end));
}

// Where the nine commas of the fixed fields all stand in the first 64 bytes
// of the line, as they mostly do, stores the places the front needs and
// returns true; taking each costs no branch.  Reads 64 bytes whatever the
// size of the line.
inline bool find_fixed_fields_in_chunk(std::string_view line, std::array<std::size_t, fixed_field_count>& comma)
{
    // The bits of the chunk's bytes that are the line's, without a branch on
    // whether the line fills the chunk.
    const std::uint64_t in_line = ~(~std::uint64_t{0} << (line.size() % chunk_size)) |
                                  (std::uint64_t{0} - std::uint64_t{line.size() >= chunk_size});
    std::uint64_t commas = byte_mask(line.data(), ',') & in_line;
    // Bit 63 stands in for a missing comma, so that the bit search has a bit.
    constexpr std::uint64_t stand_in = std::uint64_t{1} << 63;
    const auto take = [&](std::size_t i) {
        comma[i] = lowest_bit(commas | stand_in);
        commas &= commas - 1;
    };
    // The expanded front needs only the places of commas 1, 2, 7, 8 and 9.
    const auto pass = [&] { commas &= commas - 1; };
    take(0);
    take(1);
    pass();
    pass();
    pass();
    pass();
    take(6);
    take(7);
    const bool all_there = commas != 0;
    take(8);
    return all_there;
}

// Whether the line (or its part in the block) holds the nine commas of the
// fixed fields, searched for from where an earlier block left off; once all
// are found they stay found.
inline bool search_fixed_fields(listing& state, std::string_view line)
{
    if (state.commas_found < fixed_field_count)
        state.commas_found = find_commas(line.data(), state.searched, line.size(), state.comma.data(),
                                         state.commas_found, fixed_field_count);
    return state.commas_found == fixed_field_count;
}

// The same, where they mostly stand: in the first 64 bytes of a line that
// no earlier block began.
inline bool has_fixed_fields(listing& state, std::string_view line)
{
    if (state.commas_found == 0 && state.searched == 0 && find_fixed_fields_in_chunk(line, state.comma))
        return true;
    return search_fixed_fields(state, line);
}

// An item line, or its part up to at least its ninth comma, without its end.
// Not inline, so that what it calls is inlined into it: one call a line.
char* write_item_line(char* out, std::string_view line, const char* readable_end, listing& state)
{
    // The commas are kept at hand where, as mostly, they all stand in the
    // first chunk of a line that no earlier block began.
    std::array<std::size_t, fixed_field_count> comma;
    if ((state.commas_found | state.searched) != 0 || !find_fixed_fields_in_chunk(line, comma)) {
        const bool expanded = search_fixed_fields(state, line);
        state.commas_found = 0;
        state.searched = 0;
        if (!expanded)
            return copy_bytes(out, line.data(), line.size());
        comma = state.comma;
    }
    out = write_expanded_front(out, line.data(), comma, readable_end);
    const std::size_t notes = comma[fixed_field_count - 1] + 1;
    return copy_run(out, line.data() + notes, line.size() - notes, notes_span, readable_end);
}

// The same for a long line, written in parts: its fixed fields as for any
// line, its notes through the writer's buffer.
void put_long_item_line(std::string_view line, const char* readable_end, listing& state, text_writer& out)
{
    if (!search_fixed_fields(state, line)) {
        state.commas_found = 0;
        state.searched = 0;
        out.put_long(line);
        return;
    }
    const std::size_t notes = state.comma[fixed_field_count - 1] + 1;
    out.commit(write_item_line(out.claim(notes + line_slack), line.substr(0, notes), readable_end, state));
    out.put_long(line.substr(notes));
}

void begin_item_line(listing& state, std::string_view line, const char* readable_end, line_end end, text_writer& out)
{
    char* p = nullptr;
    if (line.size() > long_line) {
        put_long_item_line(line, readable_end, state, out);
        p = out.claim(line_slack);
    } else {
        p = write_item_line(out.claim(line.size() + line_slack), line, readable_end, state);
    }
    if (end == line_end::later)
        state.rest = line_rest::copied;
    out.commit(end_of(p, end));
}

// The bytes of the line and from its end up to `readable_end` may be read.
void begin_line(listing& state, std::string_view line, const char* readable_end, line_end end, text_writer& out)
{
    const std::uint64_t number = state.line_number++;
    if (number > category_line_count) {
        begin_item_line(state, line, readable_end, end, out);
    } else if (number == category_line_count) {
        out.put_plain("\r\n");
        if (end == line_end::later)
            state.rest = line_rest::ignored;
    } else {
        begin_category_line(state, line, end, out);
    }
}

// Whether the part of a line that ends a block is enough to begin it.
bool head_is_in(listing& state, std::string_view part)
{
    if (state.line_number <= category_line_count)
        return !part.empty();
    if (has_fixed_fields(state, part))
        return true;
    state.searched = part.size();
    return false;
}

void continue_line(const listing& state, std::string_view part, text_writer& out)
{
    if (state.rest == line_rest::copied)
        out.commit(copy_bytes(out.claim(part.size() + line_slack), part.data(), part.size()));
}

void end_line(listing& state, line_end end, text_writer& out)
{
    if (state.rest == line_rest::copied)
        out.commit(end_of(out.claim(line_slack), end));
    state.rest = line_rest::none;
}

// The reader keeps a chunk of bytes after the data of its block.
inline const char* readable_end_of(text_reader& in)
{
    return in.data() + in.end() + chunk_size;
}

// Lists the whole lines of the block from `start` on as begin_line would,
// with the item lines' place in the output buffer and the scan kept at
// hand; returns where the rest of the block starts.
std::size_t list_whole_lines(listing& state, text_reader& in, std::size_t start, text_writer& out)
{
    const char* const data = in.data();
    const char* const readable_end = readable_end_of(in);
    text_reader::line_feed_cursor at = in.cursor();
    std::size_t lf = 0;
    // Only the first line can be longer than a block, kept from the blocks
    // before.  It is listed on its own, before room is claimed for the
    // rest, so that it is not held a second time in that room.
    if (in.end() - start > long_line) {
        text_reader::line_feed_cursor first = at;
        if (!in.next_long_line_feed(first, lf))
            return start;
        if (lf - start > long_line) {
            begin_line(state, in.text_between(start, lf), readable_end, line_end::line_feed, out);
            start = lf + 1;
            at = first;
        }
    }
    // Room for all that the rest of the block can give, claimed at once so
    // that no line has to ask.
    char* p = nullptr;
    const auto claim_the_rest = [&] { p = out.claim(most_written_per_byte * (in.end() - start) + line_slack); };
    claim_the_rest();
    while (in.next_long_line_feed(at, lf)) {
        const std::string_view line(data + start, text_reader::text_end(data, lf) - start);
        start = lf + 1;
        if (state.line_number <= category_line_count) {
            out.commit(p);
            begin_line(state, line, readable_end, line_end::line_feed, out);
            claim_the_rest();
            continue;
        }
        ++state.line_number;
        p = v15::write_line_end(write_item_line(p, line, readable_end, state));
    }
    out.commit(p);
    in.set_cursor(at);
    return start;
}

} // namespace

void list_line(std::uint64_t line_number, std::string_view line, text_writer& out)
{
    listing state;
    state.line_number = line_number;
    const bool has_line_feed = !line.empty() && line.back() == '\n';
    if (has_line_feed)
        line.remove_suffix(1);
    // The line is worked on as if in a block, whose padding the copies may read.
    std::string padded(line);
    padded.append(notes_span, '\0');
    begin_line(state, std::string_view(padded.data(), line.size()), padded.data() + padded.size(),
               has_line_feed ? line_end::line_feed : line_end::end_of_data, out);
}

void put_expanded_item(text_writer& out, std::string_view line)
{
    list_line(category_line_count + 1, line, out);
}

namespace {

run_end list_all(text_reader& in, text_writer& out)
{
    in.flush_before_waiting(out);
    out.put('\n');
    listing state;
    std::size_t keep_from = 0;
    while (!out.failed() && in.fill(keep_from)) {
        std::size_t start = 0;
        std::size_t lf = 0;
        if (state.rest != line_rest::none) {
            const bool ends_here = in.next_line_feed(lf);
            continue_line(state, in.text_between(0, ends_here ? lf : in.end()), out);
            if (!ends_here) {
                keep_from = in.end();
                continue;
            }
            end_line(state, line_end::line_feed, out);
            start = lf + 1;
        }
        start = list_whole_lines(state, in, start, out);
        keep_from = start;
        if (const auto part = in.text_between(start, in.end()); head_is_in(state, part)) {
            begin_line(state, part, readable_end_of(in), line_end::later, out);
            keep_from = in.end();
        }
    }
    if (!out.failed() && !in.failed()) {
        if (state.rest != line_rest::none)
            end_line(state, line_end::end_of_data, out);
        else if (const auto last = in.text_between(0, in.end()); !last.empty())
            begin_line(state, last, readable_end_of(in), line_end::end_of_data, out);
    }
    if (!out.flush())
        return run_end::write_failed;
    return in.failed() ? run_end::read_failed : run_end::complete;
}

} // namespace

run_end list_text(text_reader& in, text_writer& out)
{
    try {
        return list_all(in, out);
    } catch (const std::bad_alloc&) {
        // What was listed before stays, as after a read error.
        out.flush();
        return run_end::out_of_memory;
    }
}

} // namespace todo
