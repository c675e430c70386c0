#include "items/layout_v14.hpp"

#include <algorithm>
#include <cstring>

#include "common/number.hpp"

namespace todo {

bool is_record_separator(std::string_view line)
{
    return line == "~";
}

void take_record_line(item_record& record, int index, std::string_view line)
{
    switch (index) {
    case 0:
        record.category = static_cast<std::int16_t>(signed_byte(byte_at(line, 0)) - '0');
        record.rank = static_cast<std::int16_t>(signed_byte(byte_at(line, 2)) - '@');
        break;
    case 1:
        record.text1.assign(line);
        break;
    case 2:
        record.text2.assign(line);
        break;
    case 3:
        record.text3.assign(line);
        break;
    case 4:
        record.interval_unit = static_cast<std::int16_t>(signed_byte(byte_at(line, 0)) - '0');
        record.interval_count = read_number(line, 2);
        break;
    case 5:
        record.dash_flag = byte_at(line, 2) == '-' ? 1 : 0;
        break;
    default:
        break;
    }
}

void put_unescaped(text_writer& out, std::string_view note)
{
    while (!note.empty()) {
        const auto* tilde = static_cast<const char*>(std::memchr(note.data(), '~', note.size()));
        if (tilde == nullptr) {
            out.put_plain(note);
            return;
        }
        const auto before = static_cast<std::size_t>(tilde - note.data());
        out.put_plain(note.substr(0, before));
        if (before + 1 < note.size())
            out.put_plain(note.substr(before + 1, 1));
        note.remove_prefix(std::min(before + 2, note.size()));
    }
}

} // namespace todo
