#include "items/conversion.hpp"

#include <new>
#include <string>

#include "common/byte_scan.hpp"
#include "items/layout_v14.hpp"
#include "items/layout_v15.hpp"

namespace todo {
namespace {

// The most a line writes besides its text, with the copies' overrun.
constexpr std::size_t line_slack = 96;
// A 1.4 line gives at most this many bytes for each of its own, line feed
// included: an empty line 0 gives a front of up to ten.
constexpr std::size_t most_written_per_byte = 10;

// What each kind of line writes, straight into room for its text and
// line_slack.  A line writes what it can at once and the rest at its end;
// an item's front is held from line 0 on, with a place kept for the dash
// flag that line 5 gives.

inline char* write_category_line_start(char* out, std::string_view line)
{
    out = v15::write_category_letter(out, signed_byte(byte_at(line, 0)));
    *out++ = ':';
    return line.size() > 2 ? copy_bytes(out, line.data() + 2, line.size() - 2) : out;
}
inline char* end_category_line(char* out)
{
    return v15::write_line_end(out);
}

inline char* write_item_front(char* out, std::string_view line0, std::size_t& dash_flag_at)
{
    char* const front = out;
    out = v15::write_item_category(out, v14::category(line0));
    *out++ = ',';
    out = v15::write_number_field(out, v14::rank(line0));
    dash_flag_at = static_cast<std::size_t>(out - front);
    *out++ = '0';
    *out++ = ',';
    return out;
}

inline char* write_text(char* out, std::string_view text)
{
    return copy_bytes(out, text.data(), text.size());
}
inline char* end_text(char* out)
{
    *out = ',';
    return out + 1;
}

// The count, the unit and the mark.
inline char* write_unit_line_fields(char* out, int count, int unit)
{
    out = v15::write_number_field(out, count);
    out = v15::write_number_field(out, unit);
    std::memcpy(out, v15::unmarked, 2);
    return out + 2;
}
// For a whole unit line.  The unit is mostly one digit, which is then
// written as it stands.
inline char* write_unit_line(char* out, std::string_view line4)
{
    const char* const count = line4.data() + v14::interval_count_position;
    const char* const end = line4.data() + line4.size();
    if (count < end)
        out = write_field_number(out, count, end);
    else
        *out++ = '0';
    *out++ = ',';
    const char unit = byte_at(line4, 0);
    if (static_cast<unsigned char>(unit - '0') <= 9)
        *out++ = unit;
    else
        out = write_decimal(out, v14::interval_unit(line4));
    *out++ = ',';
    std::memcpy(out, v15::unmarked, 2);
    return out + 2;
}

inline char* write_note(char* out, std::string_view note, bool& escape_pending)
{
    return copy_unescaped(out, note.data(), note.data() + note.size(), escape_pending);
}
inline char* end_note(char* out)
{
    *out = v15::note_end;
    return out + 1;
}

inline char dash_flag_of(std::string_view line5)
{
    return v14::has_dash_flag(line5) ? '1' : '0';
}

inline bool holds_item_front(const conversion& state)
{
    return state.line_index > 0 && state.line_index < v14::first_note_line;
}

// Ends the record, or the category lines.
void separate(conversion& state, text_writer& out)
{
    if (holds_item_front(state))
        out.drop_held();
    out.commit(v15::write_line_end(out.claim(2)));
    state.in_items = true;
    state.line_index = 0;
}

// The start of a line: the whole line, or a part of at least its head.
void begin_line(conversion& state, std::string_view line, bool whole, text_writer& out)
{
    if (whole && v14::is_record_separator(line)) {
        separate(state, out);
        return;
    }
    char* p = out.claim(line.size() + line_slack);
    line_rest rest = line_rest::none;
    if (!state.in_items) {
        p = write_category_line_start(p, line);
        p = whole ? end_category_line(p) : p;
        rest = line_rest::category_name;
    } else {
        switch (state.line_index) {
        case 0:
            out.hold();
            p = write_item_front(p, line, state.dash_flag_at);
            rest = line_rest::ignored;
            break;
        case 1:
        case 2:
        case 3:
            p = write_text(p, line);
            p = whole ? end_text(p) : p;
            rest = line_rest::text;
            break;
        case 4:
            if (whole) {
                p = write_unit_line(p, line);
            } else {
                state.interval_unit = static_cast<std::int16_t>(v14::interval_unit(line));
                state.interval_count = number_reader();
                state.interval_count.read(line.data() + v14::interval_count_position, line.data() + line.size());
            }
            rest = line_rest::count;
            break;
        case 5:
            out.held_byte(state.dash_flag_at) = dash_flag_of(line);
            out.release();
            p = out.claim(0);
            rest = line_rest::ignored;
            break;
        default:
            state.escape_pending = false;
            p = write_note(p, line, state.escape_pending);
            p = whole ? end_note(p) : p;
            rest = line_rest::note;
            break;
        }
        state.line_index += state.line_index < v14::first_note_line ? 1 : 0;
    }
    out.commit(p);
    if (!whole)
        state.rest = rest;
}

// A further part of a line begun in an earlier block.
void continue_line(conversion& state, std::string_view part, text_writer& out)
{
    switch (state.rest) {
    case line_rest::category_name:
    case line_rest::text:
        out.put_long(part);
        break;
    case line_rest::count:
        state.interval_count.read(part.data(), part.data() + part.size());
        break;
    case line_rest::note:
        out.commit(write_note(out.claim(part.size() + line_slack), part, state.escape_pending));
        break;
    case line_rest::none:
    case line_rest::ignored:
        break;
    }
}

void end_line(conversion& state, text_writer& out)
{
    char* p = out.claim(line_slack);
    switch (state.rest) {
    case line_rest::category_name:
        p = end_category_line(p);
        break;
    case line_rest::text:
        p = end_text(p);
        break;
    case line_rest::count:
        p = write_unit_line_fields(p, state.interval_count.value(), state.interval_unit);
        break;
    case line_rest::note:
        p = end_note(p);
        break;
    case line_rest::none:
    case line_rest::ignored:
        break;
    }
    out.commit(p);
    state.rest = line_rest::none;
}

enum class next_line { in_record, separator, not_in_block };

// Converts the whole lines of the block from `start` on as begin_line
// would, but going through the lines of a record in their order, so that
// what a line is costs no look-up, and with the place in the output buffer
// kept at hand; returns where the rest of the block starts.
std::size_t convert_whole_lines(conversion& state, text_reader& in, std::size_t start, text_writer& out)
{
    const char* const data = in.data();
    text_reader::line_feed_cursor at = in.cursor();
    std::string_view line;
    const auto next = [&] {
        std::size_t lf = 0;
        if (!in.next_line_feed(at, lf))
            return next_line::not_in_block;
        line = std::string_view(data + start, text_reader::text_end(data, lf) - start);
        start = lf + 1;
        return v14::is_record_separator(line) ? next_line::separator : next_line::in_record;
    };
    // Room for all that the rest of the block can give, claimed at once so
    // that no line has to ask.
    char* p = nullptr;
    const auto claim_the_rest = [&] { p = out.claim(most_written_per_byte * (in.end() - start) + line_slack); };
    claim_the_rest();
    // The held item front, while the buffer has not moved under it.
    char* front = nullptr;
    // Around the writer's own calls, which may move its buffer.
    const auto writer_call = [&](auto call) {
        out.commit(p);
        call();
        claim_the_rest();
        front = nullptr;
    };

    while (!state.in_items) {
        const next_line got = next();
        if (got == next_line::not_in_block) {
            out.commit(p);
            in.set_cursor(at);
            return start;
        }
        if (got == next_line::separator) {
            writer_call([&] { separate(state, out); });
        } else {
            p = end_category_line(write_category_line_start(p, line));
        }
    }
    for (;;) {
        next_line got = next_line::in_record;
        switch (state.line_index) {
        case 0:
            if ((got = next()) != next_line::in_record)
                break;
            out.commit(p);
            out.hold();
            front = p;
            p = write_item_front(p, line, state.dash_flag_at);
            state.line_index = 1;
            [[fallthrough]];
        case 1:
            if ((got = next()) != next_line::in_record)
                break;
            p = end_text(write_text(p, line));
            state.line_index = 2;
            [[fallthrough]];
        case 2:
            if ((got = next()) != next_line::in_record)
                break;
            p = end_text(write_text(p, line));
            state.line_index = 3;
            [[fallthrough]];
        case 3:
            if ((got = next()) != next_line::in_record)
                break;
            p = end_text(write_text(p, line));
            state.line_index = 4;
            [[fallthrough]];
        case 4:
            if ((got = next()) != next_line::in_record)
                break;
            p = write_unit_line(p, line);
            state.line_index = 5;
            [[fallthrough]];
        case 5:
            if ((got = next()) != next_line::in_record)
                break;
            if (front != nullptr) {
                front[state.dash_flag_at] = dash_flag_of(line);
                out.release_unmoved();
            } else {
                writer_call([&] {
                    out.held_byte(state.dash_flag_at) = dash_flag_of(line);
                    out.release();
                });
            }
            state.line_index = v14::first_note_line;
            [[fallthrough]];
        default:
            while ((got = next()) == next_line::in_record) {
                bool escape_pending = false;
                p = end_note(write_note(p, line, escape_pending));
            }
        }
        if (got == next_line::not_in_block) {
            out.commit(p);
            in.set_cursor(at);
            return start;
        }
        if (holds_item_front(state)) {
            writer_call([&] { separate(state, out); });
        } else {
            p = v15::write_line_end(p);
            state.line_index = 0;
        }
    }
}

} // namespace

void convert_line(conversion& state, std::string_view line, text_writer& out)
{
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    // The line is worked on as if in a block, whose padding the copies may read.
    state.line_alone.assign(line);
    state.line_alone.append(chunk_size, '\0');
    begin_line(state, std::string_view(state.line_alone.data(), line.size()), true, out);
}

void finish_conversion(conversion& state, text_writer& out)
{
    if (!state.in_items)
        out.put('\n');
    else if (holds_item_front(state))
        out.drop_held();
}

namespace {

run_end convert_all(text_reader& in, text_writer& out)
{
    in.flush_before_waiting(out);
    conversion state;
    std::size_t keep_from = 0;
    while (in.fill(keep_from)) {
        std::size_t start = 0;
        std::size_t lf = 0;
        if (state.rest != line_rest::none) {
            const bool ends_here = in.next_line_feed(lf);
            continue_line(state, in.text_between(0, ends_here ? lf : in.end()), out);
            if (!ends_here) {
                keep_from = in.end();
                if (out.failed())
                    return run_end::write_failed;
                continue;
            }
            end_line(state, out);
            start = lf + 1;
        }
        start = convert_whole_lines(state, in, start, out);
        // A line that goes on in the next block is begun here once its head
        // is in; until then it is kept.
        keep_from = start;
        if (const auto part = in.text_between(start, in.end()); part.size() >= v14::line_head_size) {
            begin_line(state, part, false, out);
            keep_from = in.end();
        }
        if (out.failed())
            return run_end::write_failed;
    }
    if (in.failed())
        return out.flush() ? run_end::read_failed : run_end::write_failed;
    if (state.rest != line_rest::none)
        end_line(state, out);
    else if (const auto last = in.text_between(0, in.end()); !last.empty())
        begin_line(state, last, true, out);
    finish_conversion(state, out);
    return out.flush() ? run_end::complete : run_end::write_failed;
}

} // namespace

run_end convert_text(text_reader& in, text_writer& out)
{
    try {
        return convert_all(in, out);
    } catch (const std::bad_alloc&) {
        // What was converted before stays, as after a read error.
        out.flush();
        return run_end::out_of_memory;
    }
}

} // namespace todo
