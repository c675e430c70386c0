#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/number.hpp"

namespace todo {
namespace {

using namespace std::string_literals;

struct number_case {
    std::string text;
    std::size_t pos;
    std::int16_t value;
};

TEST(ReadNumber, ReadsDecimalNumbersAsSixteenBitValues)
{
    const std::vector<number_case> cases = {
        {"12", 0, 12},
        {"3 12", 2, 12},
        {"2  -5", 2, -5},
        {"1 7x", 2, 7},
        {"1 ", 2, 0},
        {"1", 2, 0},
        {"", 0, 0},
        {"x12", 0, 0},
        {"+42", 0, 42},
        {"-", 0, 0},
        {"+-3", 0, 0},
        {"- 3", 0, 0},
        {" \t\n\v\f\r9", 0, 9},
        {"\0" "5"s, 0, 0},
        {"007", 0, 7},
        {"32767", 0, 32767},
        {"32768", 0, -32768},
        {"65535", 0, -1},
        {"65536", 0, 0},
        {"70000", 0, 4464},
        {"-70000", 0, -4464},
        {"99999999999999999999", 0, -1}, // 10^20 is a multiple of 65536
    };
    for (const auto& row : cases)
        EXPECT_EQ(read_number(row.text, row.pos), row.value) << '"' << row.text << "\" at " << row.pos;
}

TEST(ByteAt, ReadsZeroPastTheEnd)
{
    EXPECT_EQ(byte_at("ab", 1), 'b');
    EXPECT_EQ(byte_at("ab", 2), '\0');
    EXPECT_EQ(signed_byte('\x80'), -128);
    EXPECT_EQ(signed_byte('\x7f'), 127);
}

} // namespace
} // namespace todo
