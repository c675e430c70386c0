#pragma once

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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

// The number that starts at `pos` of `text`, as number_reader reads it; a
// position past the end reads as 0.
std::int16_t read_number(std::string_view text, std::size_t pos = 0);

// Writes `value` in decimal without a call, for |value| < 100000; may write
// up to 8 bytes past the end.
inline char* write_decimal(char* out, int value)
{
    if constexpr (std::endian::native == std::endian::little) {
        *out = '-';
        out += value < 0 ? 1 : 0;
        auto left = static_cast<std::uint32_t>(value < 0 ? -value : value);
        const int digits = 1 + (left >= 10) + (left >= 100) + (left >= 1000) + (left >= 10000);
        // Five digits, the first in the lowest byte; the leading zeros are
        // then shifted out.
        std::uint64_t ascii = 0;
        for (int place = 4; place >= 0; --place) {
            ascii |= std::uint64_t{left % 10 + '0'} << (8 * place);
            left /= 10;
        }
        ascii >>= 8 * (5 - digits);
        std::memcpy(out, &ascii, sizeof ascii);
        return out + digits;
    } else {
        return std::to_chars(out, out + 6, value).ptr;
    }
}

// The byte at `pos`, or 0 past the end of `text`.
inline char byte_at(std::string_view text, std::size_t pos)
{
    return pos < text.size() ? text[pos] : '\0';
}

// A byte taken into arithmetic, as a signed 8-bit value.
inline int signed_byte(char c)
{
    return static_cast<std::int8_t>(c);
}

} // namespace todo
