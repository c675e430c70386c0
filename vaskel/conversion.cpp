#include "vaskel/conversion.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>

#include "common/byte_scan.hpp"
#include "common/bytes.hpp"
#include "common/dos_line_end.hpp"
#include "common/line_loop.hpp"
#include "common/number.hpp"
#include "items/layout_v14.hpp"
#include "items/layout_v15.hpp"

namespace todo {
namespace {

using v14::line_kind;

// A rank or a unit is a signed byte less '@' or '0', "-192" at the longest.
constexpr std::size_t longest_rank_or_unit = 4;
// The most that a line writes besides the text it copies: an item's front
// from line 0 (its category letter, a CR LF at worst, the rank and the dash
// flag) or the end of line 4 (the count, the unit and the mark), with their
// commas.
constexpr std::size_t item_front_size = 2 + 1 + longest_rank_or_unit + 1 + 1 + 1;
constexpr std::size_t count_line_end_size = longest_16_bit_decimal + 1 + longest_rank_or_unit + 1 + 1 + 1;
// The furthest past its end that a copy or a number may be written.
constexpr std::size_t most_overrun =
    std::max({copy_bytes_overrun, v14::copy_unescaped_overrun, write_decimal_overrun, write_field_number_overrun});
// The most that a line writes beyond its own bytes.
constexpr std::size_t most_written_beside_text = std::max(item_front_size, count_line_end_size);
// What is claimed for a line, or the part of one, beyond what its bytes
// are worth.
constexpr std::size_t line_slack = most_written_beside_text + most_overrun;
static_assert(line_slack >= count_line_end_size + write_decimal_overrun &&
                  line_slack >= v14::copy_unescaped_overrun + 1,
              "room for the longest end of a line 4, and for a note's copy and its TAB");
// A 1.4 line gives at most this many bytes for each of its own, line feed
// included: a line 0 of one byte gives a whole item front.
constexpr std::size_t most_written_per_byte = item_front_size;
static_assert(most_written_per_byte >= 1 + most_written_beside_text / 2,
              "a line of two bytes or more writes at most its bytes and the rest");
// The room of a stretch of whole lines, walked one chunk at a time.
constexpr stretch_rule whole_line_stretch = {most_written_per_byte, most_written_beside_text, most_overrun,
                                             line_steps::by_chunk};
// The most that a claim asks for: a stretch that begins with a line of a
// whole block and the head of a line kept from the block before, or that
// part of a line begun.
constexpr std::size_t most_claimed(std::size_t block_size)
{
    return whole_line_stretch.most_room(block_size + v14::line_head_size);
}

// A record's item front: written at line 0 with a place kept for the dash
// flag, held back in the writer until line 5 gives the flag, and dropped
// when the record ends before.  It is reached only through the writer,
// which may set it aside while it is held, so that letting it go or
// dropping it may move the writer's buffer.
class item_front {
public:
    explicit item_front(text_writer& out) : out_(out) {}

    // Line 0: the front begins at `p`, in room claimed.
    void begin(char* p)
    {
        out_.commit(p);
        out_.hold();
    }
    // Where the dash flag goes, from the front's start.
    void place_dash_flag(std::size_t offset) { dash_flag_at_ = offset; }
    // Line 5: sets the flag and lets the front go; true where that moved
    // the writer's buffer.
    bool let_go(char* p, char dash_flag)
    {
        out_.commit(p);
        out_.held_byte(dash_flag_at_) = dash_flag;
        return out_.release();
    }
    // A record cut short: the front is taken back from the output, which
    // may move the writer's buffer.
    void drop(char* p)
    {
        out_.commit(p);
        out_.drop_held();
    }
    // The same at the end of the data, with nothing left to write.
    void drop() { out_.drop_held(); }

private:
    text_writer& out_;
    std::size_t dash_flag_at_ = 0;
};

// The work of the 1.4 file's lines on the 1.5 file, for the block loop.
// Each line is worked on where it stands in the reader's block and written
// straight into room claimed in the writer's buffer; a record's item front
// is held from line 0 on, with a place kept for the dash flag that line 5
// gives.
class converter {
public:
    explicit converter(text_writer& writer) : out(writer), front(writer) {}

    void start() {}
    bool carries_a_line() const { return carried.has_value(); }
    void continue_line(std::string_view part);
    void end_line(line_end end);
    std::size_t whole_lines(text_reader& in, std::size_t start);
    static bool head_is_in(std::string_view part) { return part.size() >= v14::line_head_size; }
    void begin_line(text_reader& in, std::string_view head);
    void last_line(text_reader& in, std::string_view line);
    void finish();

    // Room in the writer's buffer.  Every claim of the converter is made
    // here, so that where the item front moved the buffer it can be made
    // again, as large as the last: that covers what is left to write.
    char* claim(std::size_t room)
    {
        claimed = room;
        return out.claim(room);
    }
    char* claim_again() { return out.claim(claimed); }

    // What the lines' rules work with.
    text_writer& out;
    item_front front;
    std::int16_t interval_unit = 0;
    number_reader interval_count;
    bool escape_pending = false; // a note's part ended with '~'

private:
    // The kind of the line that comes next, counted in.
    line_kind next_kind()
    {
        if (!in_items)
            return line_kind::category;
        const line_kind kind = v14::kind_of_record_line(line_index);
        line_index += line_index < v14::first_note_line ? 1 : 0;
        return kind;
    }
    bool holds_item_front() const { return line_index > 0 && line_index < v14::first_note_line; }
    char* whole_line(char* p, std::string_view line);
    // Ends the record, or the category lines.
    char* separate(char* p)
    {
        if (holds_item_front()) {
            front.drop(p);
            p = claim_again();
        }
        in_items = true;
        line_index = 0;
        return write_dos_line_end(p);
    }

    std::size_t claimed = line_slack;
    bool in_items = false; // past the first record separator
    int line_index = 0;    // within the current record; stops counting at the first note
    std::optional<line_kind> carried; // the kind of a line begun in an earlier block
};

// What each kind of line writes, each a line_rule.

struct category_line {
    static char* head(converter&, char* p, std::string_view line)
    {
        p = v15::write_category_letter(p, signed_byte(v14::category_digit(line)));
        *p++ = ':';
        const std::size_t name = v14::category_name_position;
        return line.size() > name ? copy_bytes(p, line.data() + name, line.size() - name) : p;
    }
    static void middle(converter& c, std::string_view part) { c.out.put_long(part); }
    static char* end(converter&, char* p, line_end) { return write_dos_line_end(p); }
    static char* whole(converter& c, char* p, std::string_view line)
    {
        return end(c, head(c, p, line), line_end::line_feed);
    }
};

// Line 0 begins the item front, which is held until line 5.
struct category_and_rank_line {
    static char* head(converter& c, char* p, std::string_view line0)
    {
        c.front.begin(p);
        const char* const begun = p;
        p = v15::write_item_category(p, v14::category(line0));
        *p++ = ',';
        p = v15::write_number_field(p, v14::rank(line0));
        c.front.place_dash_flag(static_cast<std::size_t>(p - begun));
        *p++ = '0';
        *p++ = ',';
        return p;
    }
    static void middle(converter&, std::string_view) {}
    static char* end(converter&, char* p, line_end) { return p; }
    static char* whole(converter& c, char* p, std::string_view line) { return head(c, p, line); }
};

struct text_line {
    static char* head(converter&, char* p, std::string_view text) { return copy_bytes(p, text.data(), text.size()); }
    static void middle(converter& c, std::string_view part) { c.out.put_long(part); }
    static char* end(converter&, char* p, line_end)
    {
        *p = ',';
        return p + 1;
    }
    static char* whole(converter& c, char* p, std::string_view line)
    {
        return end(c, head(c, p, line), line_end::line_feed);
    }
};

// The unit field, one digit as most are written at once, and the mark.
inline char* write_unit_and_mark(char* p, int unit)
{
    if (static_cast<unsigned>(unit) <= 9)
        *p++ = static_cast<char>('0' + unit);
    else
        p = write_decimal(p, unit);
    *p++ = ',';
    return v15::write_unmarked(p);
}

// The count, the unit and the mark.  A whole line copies a count that
// already stands as it would be written.
struct unit_and_count_line {
    static char* head(converter& c, char* p, std::string_view line4)
    {
        c.interval_unit = static_cast<std::int16_t>(v14::interval_unit(line4));
        c.interval_count = number_reader();
        c.interval_count.read(line4.data() + v14::interval_count_position, line4.data() + line4.size());
        return p;
    }
    static void middle(converter& c, std::string_view part)
    {
        c.interval_count.read(part.data(), part.data() + part.size());
    }
    static char* end(converter& c, char* p, line_end)
    {
        p = v15::write_number_field(p, c.interval_count.value());
        return write_unit_and_mark(p, c.interval_unit);
    }
    static char* whole(converter&, char* p, std::string_view line4)
    {
        const char* const count = line4.data() + v14::interval_count_position;
        const char* const end = line4.data() + line4.size();
        if (count < end)
            p = write_field_number(p, count, end);
        else
            *p++ = '0';
        *p++ = ',';
        return write_unit_and_mark(p, v14::interval_unit(line4));
    }
};

// Line 5 gives the dash flag and lets the item front go.
struct dash_flag_line {
    static char* head(converter& c, char* p, std::string_view line5)
    {
        return c.front.let_go(p, v14::has_dash_flag(line5) ? '1' : '0') ? c.claim_again() : p;
    }
    static void middle(converter&, std::string_view) {}
    static char* end(converter&, char* p, line_end) { return p; }
    static char* whole(converter& c, char* p, std::string_view line) { return head(c, p, line); }
};

struct note_line {
    static char* head(converter& c, char* p, std::string_view note)
    {
        c.escape_pending = false;
        return v14::copy_unescaped(p, note.data(), note.data() + note.size(), c.escape_pending);
    }
    static void middle(converter& c, std::string_view part)
    {
        char* const p = c.claim(part.size() + line_slack);
        c.out.commit(v14::copy_unescaped(p, part.data(), part.data() + part.size(), c.escape_pending));
    }
    static char* end(converter&, char* p, line_end)
    {
        *p = v15::note_end;
        return p + 1;
    }
    static char* whole(converter& c, char* p, std::string_view note)
    {
        return end(c, head(c, p, note), line_end::line_feed);
    }
};

static_assert(line_rule<category_line, converter> && line_rule<category_and_rank_line, converter> &&
              line_rule<text_line, converter> && line_rule<unit_and_count_line, converter> &&
              line_rule<dash_flag_line, converter> && line_rule<note_line, converter>);

// The rule of each kind of line; a kind without one fails the build.
template <line_kind Kind>
constexpr auto rule_of()
{
    if constexpr (Kind == line_kind::category)
        return category_line{};
    else if constexpr (Kind == line_kind::category_and_rank)
        return category_and_rank_line{};
    else if constexpr (Kind == line_kind::text)
        return text_line{};
    else if constexpr (Kind == line_kind::unit_and_count)
        return unit_and_count_line{};
    else if constexpr (Kind == line_kind::dash_flag)
        return dash_flag_line{};
    else {
        static_assert(Kind == line_kind::note, "every kind of line has a rule");
        return note_line{};
    }
}

// Calls `work` with the rule of `kind`, known only when the code runs.  The
// switch names every kind, so that one left out is a warning.
template <typename Work>
decltype(auto) with_rule(line_kind kind, Work work)
{
    switch (kind) {
    case line_kind::category:
        return work(rule_of<line_kind::category>());
    case line_kind::category_and_rank:
        return work(rule_of<line_kind::category_and_rank>());
    case line_kind::text:
        return work(rule_of<line_kind::text>());
    case line_kind::unit_and_count:
        return work(rule_of<line_kind::unit_and_count>());
    case line_kind::dash_flag:
        return work(rule_of<line_kind::dash_flag>());
    case line_kind::note:
        return work(rule_of<line_kind::note>());
    }
    // No value but those named above is ever made.
    std::abort();
}

char* converter::whole_line(char* p, std::string_view line)
{
    if (v14::is_record_separator(line))
        return separate(p);
    return with_rule(next_kind(), [&](auto rule) { return rule.whole(*this, p, line); });
}

// Works through the whole lines of the block as whole_line would, but
// through a record's lines in their order, so that what a line is costs no
// look-up.  Room is claimed a stretch of lines at a time, so that no line
// has to ask.
std::size_t converter::whole_lines(text_reader& in, std::size_t start)
{
    const auto claim_room = [this](std::size_t room) { return claim(room); };
    whole_line_walk<whole_line_stretch, decltype(claim_room)> walk(in, out, start, claim_room);
    char*& p = walk.p;
    enum class next_line { in_record, separator, not_in_block };
    std::string_view line;
    const auto next = [&] {
        if (!walk.next(line))
            return next_line::not_in_block;
        return v14::is_record_separator(line) ? next_line::separator : next_line::in_record;
    };
    const auto whole = [&](auto rule) { p = rule.whole(*this, p, line); };
    // Line `index` of a record, unless the record or the block has ended.
    // Where the record goes on, the count of its lines is kept only when
    // it stops, so that the lines of its fixed fields store none.
    next_line got = next_line::in_record;
    const auto record_line = [&](auto index) {
        if ((got = next()) != next_line::in_record) {
            line_index = index;
            return false;
        }
        whole(rule_of<v14::kind_of_record_line(index)>());
        return true;
    };
    // The notes of a record, up to its separator or the block's end.
    const auto notes = [&] {
        while ((got = next()) == next_line::in_record)
            whole(note_line{});
        if (got == next_line::separator)
            p = separate(p);
    };
    // A record from its line 0: the lines of the fixed fields in their
    // order, then the notes.
    const auto record = [&] {
        const bool fixed_fields_in = [&]<int... index>(std::integer_sequence<int, index...>) {
            return (record_line(std::integral_constant<int, index>{}) && ...);
        }(std::make_integer_sequence<int, v14::first_note_line>{});
        if (fixed_fields_in) {
            line_index = v14::first_note_line;
            notes();
        }
        else if (got == next_line::separator)
            p = separate(p);
    };

    while (!in_items && (got = next()) != next_line::not_in_block) {
        if (got == next_line::separator)
            p = separate(p);
        else
            whole(category_line{});
    }
    // The record that an earlier block began goes on from where it
    // stopped, its fixed fields line by line as whole_line takes them,
    // since that comes once a block.
    while (holds_item_front() && (got = next()) != next_line::not_in_block)
        p = whole_line(p, line);
    if (line_index == v14::first_note_line && got != next_line::not_in_block)
        notes();
    while (got != next_line::not_in_block)
        record();
    return walk.end();
}

void converter::begin_line(text_reader&, std::string_view head)
{
    const line_kind kind = next_kind();
    carried = kind;
    char* const p = claim(head.size() + line_slack);
    out.commit(with_rule(kind, [&](auto rule) { return rule.head(*this, p, head); }));
}

void converter::continue_line(std::string_view part)
{
    with_rule(*carried, [&](auto rule) { rule.middle(*this, part); });
}

void converter::end_line(line_end end)
{
    char* const p = claim(line_slack);
    out.commit(with_rule(*carried, [&](auto rule) { return rule.end(*this, p, end); }));
    carried.reset();
}

void converter::last_line(text_reader&, std::string_view line)
{
    out.commit(whole_line(claim(line.size() + line_slack), line));
}

void converter::finish()
{
    if (!in_items)
        out.put('\n');
    else if (holds_item_front())
        front.drop();
}

} // namespace

run_end convert_text(text_reader& in, text_writer& out)
{
    out.reserve(most_claimed(in.block_size()));
    converter tool(out);
    return walk_lines(in, out, tool);
}

stretch_rule conversion_stretch()
{
    return whole_line_stretch;
}

std::size_t conversion_reserve(std::size_t block_size)
{
    return most_claimed(block_size);
}

} // namespace todo
