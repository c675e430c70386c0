/*
 * Reads fields that the header's inline shortcuts decline, such as "-5" or "007".
 */
#include "common/number.hpp"

namespace todo::detail {

std::int16_t read_number_in(const char* text, const char* end)
{
    number_reader number;
    number.read(text, end);
    return number.value();
}

} // namespace todo::detail
