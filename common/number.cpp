#include "common/number.hpp"

namespace todo {

std::int16_t read_number(std::string_view text, std::size_t pos)
{
    number_reader number;
    if (pos < text.size())
        number.read(text.data() + pos, text.data() + text.size());
    return number.value();
}

std::int16_t read_number_in(const char* text, const char* end)
{
    number_reader number;
    number.read(text, end);
    return number.value();
}

char* write_number_read_from(char* out, const char* text, const char* end)
{
    return write_decimal(out, read_number_in(text, end));
}

} // namespace todo
