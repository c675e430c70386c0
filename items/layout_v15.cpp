#include "items/layout_v15.hpp"

#include "common/number.hpp"

namespace todo {
namespace {

// A byte written as a character is the low 8 bits of the value computed.
char low_byte(int value)
{
    return static_cast<char>(static_cast<unsigned char>(value & 0xff));
}

} // namespace

void put_category_line(text_writer& out, std::string_view v14_line)
{
    out.put(low_byte(signed_byte(byte_at(v14_line, 0)) + 49));
    out.put(':');
    if (v14_line.size() > 2)
        out.put(v14_line.substr(2));
    out.put('\n');
}

void put_item_front(text_writer& out, const item_record& record)
{
    out.put(low_byte(record.category + 'a'));
    out.put(',');
    out.put_number(record.rank);
    out.put(',');
    out.put_number(record.dash_flag);
    out.put(',');
    out.put(record.text1);
    out.put(',');
    out.put(record.text2);
    out.put(',');
    out.put(record.text3);
    out.put(',');
    out.put_number(record.interval_count);
    out.put(',');
    out.put_number(record.interval_unit);
    out.put(",0,");
}

} // namespace todo
