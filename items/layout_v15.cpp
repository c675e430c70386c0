#include "items/layout_v15.hpp"

#include <charconv>
#include <cstring>

#include "common/number.hpp"

namespace todo {
namespace {

// A byte written as a character is the low 8 bits of the value computed.
char low_byte(int value)
{
    return static_cast<char>(static_cast<unsigned char>(value & 0xff));
}

char* copy(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char* number_and_comma(char* out, int value)
{
    out = std::to_chars(out, out + text_writer::max_number_length, value).ptr;
    *out = ',';
    return out + 1;
}

} // namespace

void put_category_line(text_writer& out, std::string_view v14_line)
{
    out.put(low_byte(signed_byte(byte_at(v14_line, 0)) + 49));
    out.put(':');
    if (v14_line.size() > 2)
        out.put_plain(v14_line.substr(2));
    out.put('\n');
}

// The whole front is written straight into the output buffer: this runs
// once per item, and a call per field would cost more than the copying.
void put_item_front(text_writer& out, const item_record& record)
{
    out.put(low_byte(record.category + 'a'));
    const std::size_t most = record.text1.size() + record.text2.size() + record.text3.size() +
                             4 * (text_writer::max_number_length + 1) + 6;
    char* p = out.claim(most);
    *p++ = ',';
    p = number_and_comma(p, record.rank);
    p = number_and_comma(p, record.dash_flag);
    p = copy(p, record.text1);
    *p++ = ',';
    p = copy(p, record.text2);
    *p++ = ',';
    p = copy(p, record.text3);
    *p++ = ',';
    p = number_and_comma(p, record.interval_count);
    p = number_and_comma(p, record.interval_unit);
    p = copy(p, "0,");
    out.commit(p);
}

} // namespace todo
