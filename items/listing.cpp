#include "items/listing.hpp"

#include "common/byte_scan.hpp"
#include "common/number.hpp"

namespace todo {
namespace {

constexpr std::size_t fixed_field_count = 9;

char lowered_by_32(char c)
{
    return static_cast<char>(static_cast<unsigned char>(c) - 32u);
}

void put_category(text_writer& out, std::string_view line)
{
    if (line.empty() || line == "\n") {
        out.put_line(line);
        return;
    }
    out.put(lowered_by_32(line[0]));
    out.put_line(line.substr(1));
}

template <std::size_t N>
void put_name_or_number(text_writer& out, const std::array<std::string_view, N>& names, std::int16_t index)
{
    if (index >= 0 && static_cast<std::size_t>(index) < N)
        out.put_plain(names[static_cast<std::size_t>(index)]);
    else
        out.put_number(index);
}

} // namespace

void put_expanded_item(text_writer& out, std::string_view line)
{
    std::array<std::size_t, fixed_field_count> comma{};
    if (find_first_bytes(line, ',', comma.data(), comma.size()) < comma.size()) {
        out.put_line(line);
        return;
    }

    // Field 1 ends at the first comma, so a line that begins with one has
    // the terminator as its category byte.
    const char category = comma[0] == 0 ? '\0' : line[0];
    auto rank = read_number(line, comma[0] + 1);
    const std::size_t field3 = comma[1] + 1;
    if (line[field3] == '1')
        rank = static_cast<std::int16_t>(rank - 27);
    // Field 3 is one character wide, so the texts and the count start two
    // bytes after it, whatever it holds; they run up to the seventh comma.
    const std::string_view texts_and_count = line.substr(field3 + 2, comma[6] - (field3 + 2));
    const auto unit = read_number(line, comma[6] + 1);
    const auto mark = read_number(line, comma[7] + 1);

    out.put(lowered_by_32(category));
    out.put_plain(",");
    out.put_number(rank);
    out.put_plain(",");
    out.put_plain(texts_and_count);
    out.put_plain(",");
    put_name_or_number(out, unit_names, unit);
    out.put_plain(",");
    put_name_or_number(out, mark_names, mark);
    out.put_plain(",");
    out.put_line(line.substr(comma[8] + 1));
}

void list_line(std::uint64_t line_number, std::string_view line, text_writer& out)
{
    if (line_number < category_line_count)
        put_category(out, line);
    else if (line_number == category_line_count)
        out.put('\n');
    else
        put_expanded_item(out, line);
}

run_end list_text(text_reader& in, text_writer& out)
{
    in.flush_before_waiting(out);
    out.put('\n');
    std::string_view line;
    for (std::uint64_t line_number = 0; !out.failed() && in.read_line(line); ++line_number)
        list_line(line_number, line, out);
    const bool written = out.flush();
    if (!written)
        return run_end::write_failed;
    return in.failed() ? run_end::read_failed : run_end::complete;
}

} // namespace todo
