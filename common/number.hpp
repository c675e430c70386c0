#pragma once
// Numbers as the item files hold them: decimal, read as 16-bit signed
// values, from a field that stands whole in memory or from text that comes
// in parts, and written in decimal.

#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/bytes.hpp"

namespace todo {

// Reads a decimal number from text that may come in parts: white space
// (space and 0x09 to 0x0D) is skipped, then one optional sign, then digits
// up to the first other byte.  No digit gives 0.  The value wraps like a
// 16-bit signed integer, so "70000" reads as 4464.
class number_reader {
public:
    void read(const char* text, const char* end)
    {
        if (stage_ == stage::white_space) {
            while (text != end && is_white_space(*text))
                ++text;
            if (text == end)
                return;
            stage_ = stage::digits;
            if (*text == '+' || *text == '-') {
                negative_ = *text == '-';
                ++text;
            }
        }
        if (stage_ == stage::digits) {
            for (; text != end; ++text) {
                const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*text)) - '0';
                if (digit > 9) {
                    stage_ = stage::done;
                    return;
                }
                value_ = static_cast<std::uint16_t>(value_ * 10u + digit);
            }
        }
    }
    std::int16_t value() const
    {
        return static_cast<std::int16_t>(negative_ ? static_cast<std::uint16_t>(0u - value_) : value_);
    }

private:
    static bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    enum class stage : std::uint8_t { white_space, digits, done };
    std::uint16_t value_ = 0;
    stage stage_ = stage::white_space;
    bool negative_ = false;
};

namespace detail {

// "0" to "999" as they are written: the digits in the low bytes, first
// digit lowest, and their count in the top byte.
inline constexpr auto decimal_digits = [] {
    std::array<std::uint32_t, 1000> table{};
    for (std::uint32_t n = 0; n < table.size(); ++n) {
        const std::uint32_t count = n >= 100 ? 3 : n >= 10 ? 2 : 1;
        std::uint32_t digits = 0;
        std::uint32_t left = n;
        for (std::uint32_t place = count; place-- > 0; left /= 10)
            digits |= (left % 10 + '0') << (8 * place);
        table[n] = digits | count << 24;
    }
    return table;
}();

inline unsigned digit_value(char c)
{
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
}

// Whether [text, end) is one to four digits without a leading zero (or a
// lone 0): the number as write_decimal writes what number_reader reads
// there.  All four bytes are looked at together; reads 4 bytes from `text`
// whatever the size of the range.
inline bool stands_as_written(const char* text, const char* end)
{
    const auto size = static_cast<std::size_t>(end - text);
    if (size - 1 >= 4)
        return false;
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t bytes = 0;
        std::memcpy(&bytes, text, sizeof bytes);
        // A digit becomes 0 to 9; any other byte 10 or more, or sets its top bit.
        const std::uint32_t values = bytes ^ 0x30303030u;
        const std::uint32_t not_digits = (values | (values + 0x76767676u)) & 0x80808080u;
        const std::uint32_t in_range = 0xffffffffu >> (8 * (4 - size));
        return (not_digits & in_range) == 0 && (text[0] != '0' || size == 1);
    } else {
        bool digits = true;
        for (std::size_t i = 0; i < size; ++i)
            digits = digits && digit_value(text[i]) <= 9;
        return digits && (text[0] != '0' || size == 1);
    }
}

std::int16_t read_number_in(const char* text, const char* end);

} // namespace detail

// Writes `value` in decimal without a call, for |value| < 1000000; may
// write up to write_decimal_overrun bytes past the end.  A 16-bit value
// takes at most longest_16_bit_decimal bytes, "-32768".
inline constexpr std::size_t write_decimal_overrun = 4;
inline constexpr std::size_t longest_16_bit_decimal = 6;
inline char* write_decimal(char* out, int value)
{
    if constexpr (std::endian::native == std::endian::little) {
        *out = '-';
        out += value < 0 ? 1 : 0;
        auto left = static_cast<std::uint32_t>(value < 0 ? -value : value);
        const auto below_1000 = [&out](std::uint32_t n) {
            const std::uint32_t digits = detail::decimal_digits[n];
            std::memcpy(out, &digits, sizeof digits);
            out += digits >> 24;
        };
        if (left >= 1000) {
            below_1000(left / 1000);
            left %= 1000;
            const std::uint32_t digits = (left / 100 + '0') | (left / 10 % 10 + '0') << 8 | (left % 10 + '0') << 16;
            std::memcpy(out, &digits, sizeof digits);
            return out + 3;
        }
        below_1000(left);
        return out;
    } else {
        return std::to_chars(out, out + 7, value).ptr;
    }
}

// The number that the field [text, end) holds, as number_reader reads it.
// One digit, as most fields hold, is taken at once, and two digits (a
// rank) without a further branch on how many; reads 2 bytes from `text`
// whatever the size of the field.
inline std::int16_t read_field_number(const char* text, const char* end)
{
    const auto size = static_cast<std::size_t>(end - text);
    const unsigned first = detail::digit_value(text[0]);
    if (size == 1 && first <= 9)
        return static_cast<std::int16_t>(first);
    const unsigned second = detail::digit_value(text[1]);
    const bool two = size == 2;
    if ((size - 1 < 2) & (first <= 9) & (!two | (second <= 9)))
        return static_cast<std::int16_t>(first + ((first * 9 + second) & all_if(two)));
    return detail::read_number_in(text, end);
}

// Writes the number that the field [text, end) holds, as write_decimal
// writes what number_reader reads there; a field that already stands so is
// copied.  Reads 4 bytes from `text` whatever the size of the field, and
// may write up to write_field_number_overrun bytes past the end.
inline constexpr std::size_t write_field_number_overrun = 4;
inline char* write_field_number(char* out, const char* text, const char* end)
{
    if (!detail::stands_as_written(text, end))
        return write_decimal(out, detail::read_number_in(text, end));
    std::memcpy(out, text, 4);
    return out + (end - text);
}

} // namespace todo
