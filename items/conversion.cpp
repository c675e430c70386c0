#include "items/conversion.hpp"

#include "common/byte_scan.hpp"
#include "items/layout_v14.hpp"
#include "items/layout_v15.hpp"

namespace todo {
namespace {

// The most a line writes besides its text, with the copies' overrun.
constexpr std::size_t line_slack = 48;

void separate(conversion& state, text_writer& out)
{
    if (state.line_index > 0 && state.line_index < v14::first_note_line)
        out.drop_held();
    out.put_plain("\r\n");
    state.in_items = true;
    state.line_index = 0;
}

// Each line writes what it can at once and the rest at its end; an item's
// front is held from line 0 on, with a place kept for the dash flag.

char* end_category_line(char* out)
{
    return v15::write_line_end(out);
}
char* end_text(char* out)
{
    *out = ',';
    return out + 1;
}
char* end_unit_line(const conversion& state, char* out)
{
    out = v15::write_number_field(out, state.interval_count.value());
    out = v15::write_number_field(out, state.interval_unit);
    std::memcpy(out, v15::unmarked, 2);
    return out + 2;
}
char* end_note(char* out)
{
    *out = v15::note_end;
    return out + 1;
}

void begin_category_line(conversion& state, std::string_view line, bool whole, text_writer& out)
{
    char* p = out.claim(line.size() + line_slack);
    p = v15::write_category_letter(p, signed_byte(byte_at(line, 0)));
    *p++ = ':';
    if (line.size() > 2)
        p = copy_bytes(p, line.data() + 2, line.size() - 2);
    if (whole)
        p = end_category_line(p);
    else
        state.rest = line_rest::category_name;
    out.commit(p);
}

void begin_item_front(conversion& state, std::string_view line0, text_writer& out)
{
    out.hold();
    char* const front = out.claim(line_slack);
    char* p = v15::write_item_category(front, v14::category(line0));
    *p++ = ',';
    p = v15::write_number_field(p, v14::rank(line0));
    state.dash_flag_at = static_cast<std::size_t>(p - front);
    *p++ = '0';
    *p++ = ',';
    out.commit(p);
}

void begin_text(conversion& state, std::string_view line, bool whole, text_writer& out)
{
    char* p = copy_bytes(out.claim(line.size() + line_slack), line.data(), line.size());
    if (whole)
        p = end_text(p);
    else
        state.rest = line_rest::text;
    out.commit(p);
}

void begin_unit_line(conversion& state, std::string_view line4, bool whole, text_writer& out)
{
    state.interval_unit = static_cast<std::int16_t>(v14::interval_unit(line4));
    state.interval_count = number_reader();
    if (line4.size() > v14::interval_count_position)
        state.interval_count.read(line4.data() + v14::interval_count_position, line4.data() + line4.size());
    if (whole)
        out.commit(end_unit_line(state, out.claim(line_slack)));
    else
        state.rest = line_rest::count;
}

void take_dash_flag(conversion& state, std::string_view line5, bool whole, text_writer& out)
{
    out.held_byte(state.dash_flag_at) = v14::has_dash_flag(line5) ? '1' : '0';
    out.release();
    if (!whole)
        state.rest = line_rest::ignored;
}

void begin_note(conversion& state, std::string_view note, bool whole, text_writer& out)
{
    bool escape_pending = false;
    char* p = copy_unescaped(out.claim(note.size() + line_slack), note.data(), note.data() + note.size(),
                             escape_pending);
    if (whole) {
        p = end_note(p);
    } else {
        state.rest = line_rest::note;
        state.escape_pending = escape_pending;
    }
    out.commit(p);
}

// The start of a line: the whole line, or at least its head.
void begin_line(conversion& state, std::string_view line, bool whole, text_writer& out)
{
    if (whole && v14::is_record_separator(line)) {
        separate(state, out);
        return;
    }
    if (!state.in_items) {
        begin_category_line(state, line, whole, out);
        return;
    }
    switch (state.line_index) {
    case 0:
        begin_item_front(state, line, out);
        if (!whole)
            state.rest = line_rest::ignored;
        break;
    case 1:
    case 2:
    case 3:
        begin_text(state, line, whole, out);
        break;
    case 4:
        begin_unit_line(state, line, whole, out);
        break;
    case 5:
        take_dash_flag(state, line, whole, out);
        break;
    default:
        begin_note(state, line, whole, out);
        return;
    }
    ++state.line_index;
}

// A further part of a line begun in an earlier block.
void continue_line(conversion& state, std::string_view part, text_writer& out)
{
    switch (state.rest) {
    case line_rest::category_name:
    case line_rest::text:
        out.commit(copy_bytes(out.claim(part.size() + line_slack), part.data(), part.size()));
        break;
    case line_rest::count:
        state.interval_count.read(part.data(), part.data() + part.size());
        break;
    case line_rest::note:
        out.commit(copy_unescaped(out.claim(part.size() + line_slack), part.data(), part.data() + part.size(),
                                  state.escape_pending));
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
        p = end_unit_line(state, p);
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

std::string_view part_of(text_reader& in, std::size_t start, std::size_t stop)
{
    return {in.data() + start, in.text_end(start, stop) - start};
}

} // namespace

void convert_line(conversion& state, std::string_view line, text_writer& out)
{
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    begin_line(state, line, true, out);
}

void finish_conversion(conversion& state, text_writer& out)
{
    if (!state.in_items)
        out.put('\n');
    else if (state.line_index > 0 && state.line_index < v14::first_note_line)
        out.drop_held();
}

run_end convert_text(text_reader& in, text_writer& out)
{
    in.flush_before_waiting(out);
    conversion state;
    std::size_t keep_from = 0;
    while (in.fill(keep_from)) {
        std::size_t start = 0;
        std::size_t lf = 0;
        if (state.rest != line_rest::none) {
            const bool ends_here = in.next_line_feed(lf);
            continue_line(state, part_of(in, 0, ends_here ? lf : in.end()), out);
            if (ends_here) {
                end_line(state, out);
                start = lf + 1;
            } else {
                start = in.end();
            }
        }
        while (in.next_line_feed(lf)) {
            begin_line(state, part_of(in, start, lf), true, out);
            start = lf + 1;
        }
        // A line that goes on in the next block is begun here once its head
        // is in; until then it is kept.
        keep_from = start;
        if (const auto part = part_of(in, start, in.end()); part.size() >= v14::line_head_size) {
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
    else if (const auto last = part_of(in, 0, in.end()); !last.empty())
        begin_line(state, last, true, out);
    finish_conversion(state, out);
    return out.flush() ? run_end::complete : run_end::write_failed;
}

} // namespace todo
