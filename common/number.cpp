#include "common/number.hpp"

namespace todo {

std::int16_t read_number(std::string_view text, std::size_t pos)
{
    number_reader number;
    if (pos < text.size())
        number.read(text.data() + pos, text.data() + text.size());
    return number.value();
}

} // namespace todo
