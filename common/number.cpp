#include "common/number.hpp"

namespace todo {
namespace {

bool is_white_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

std::int16_t read_number(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && is_white_space(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::uint16_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(text[pos] - '0'));
    if (negative)
        value = static_cast<std::uint16_t>(0u - value);
    return static_cast<std::int16_t>(value);
}

} // namespace todo
