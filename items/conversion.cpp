#include "items/conversion.hpp"

#include "items/layout_v14.hpp"
#include "items/layout_v15.hpp"

namespace todo {
namespace {

std::string_view without_line_end(std::string_view line)
{
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    return line;
}

void convert_item_line(conversion& state, std::string_view line, text_writer& out)
{
    if (is_record_separator(line)) {
        out.put('\n');
        state.line_index = 0;
        return;
    }
    if (state.line_index >= first_note_line) {
        put_unescaped(out, line);
        out.put('\t');
        return;
    }
    take_record_line(state.record, state.line_index, line);
    if (state.line_index == first_note_line - 1)
        put_item_front(out, state.record);
    ++state.line_index;
}

} // namespace

void convert_line(conversion& state, std::string_view line, text_writer& out)
{
    line = without_line_end(line);
    if (state.in_items) {
        convert_item_line(state, line, out);
    } else if (is_record_separator(line)) {
        out.put('\n');
        state.in_items = true;
    } else {
        put_category_line(out, line);
    }
}

void finish_conversion(const conversion& state, text_writer& out)
{
    if (!state.in_items)
        out.put('\n');
}

run_end convert_text(text_reader& in, text_writer& out)
{
    in.flush_before_waiting(out);
    conversion state;
    std::string_view line;
    while (in.read_line(line)) {
        convert_line(state, line, out);
        if (out.failed())
            return run_end::write_failed;
    }
    if (in.failed())
        return out.flush() ? run_end::read_failed : run_end::write_failed;
    finish_conversion(state, out);
    return out.flush() ? run_end::complete : run_end::write_failed;
}

} // namespace todo
