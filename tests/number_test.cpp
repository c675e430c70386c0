/*
 * Checks how 16-bit numbers are read from text and written as decimal, and how single bytes are
 * fetched. Reading is tried by two routes: number_reader is given the bytes from a position to the
 * end of a text, and read_field_number a field whose buffer goes on after it. Writing is checked
 * against std::to_string for a plain value and against a table for a field of text.
 */
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/bytes.hpp"
#include "common/number.hpp"

namespace todo {
namespace {

using namespace std::string_literals;

struct number_case {
    std::string text;
    std::size_t pos;
    std::int16_t value;
};

// The number that starts at `pos` of `text`; a position past the end
// reads as 0.
std::int16_t read_number(std::string_view text, std::size_t pos)
{
    number_reader number;
    // Row "1" at 2 starts beyond its text; without this test the range given to read would run
    // backwards.
    if (pos < text.size())
        number.read(text.data() + pos, text.data() + text.size());
    return number.value();
}

TEST(ReadNumber, ReadsDecimalNumbersAsSixteenBitValues)
{
    // Values wrap modulo 65536: 70000 - 65536 = 4464, and 32768 becomes -32768. The row with a NUL
    // before the 5 shows that a NUL, unlike the blanks of the row with 9, is not skipped.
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

// A field in the middle of a padded buffer, as in a block.
std::string field_in_block(const std::string& field)
{
    // The nines are readable digits, so a reader that runs over the end of "42" gives a wrong
    // value instead of stopping by luck.
    return field + std::string(8, '9');
}

TEST(ReadNumber, ReadsFieldsTheSameWithAndWithoutTheShortPath)
{
    const std::vector<std::pair<std::string, std::int16_t>> cases = {
        {"0", 0}, {"7", 7}, {"42", 42}, {"399", 399}, {"007", 7}, {"1234", 1234}, {"", 0},
        {"x", 0}, {"1x", 1}, {"12x", 12}, {" 5", 5}, {"-3", -3}, {"+8", 8}, {"70000", 4464}, {"9 9", 9},
    };
    for (const auto& [field, value] : cases) {
        const std::string block = field_in_block(field);
        EXPECT_EQ(read_field_number(block.data(), block.data() + field.size()), value) << '"' << field << '"';
    }
}

TEST(WriteDecimal, WritesEverySixteenBitValue)
{
    // The counter is an int because an std::int16_t could never pass 32767 to end the loop.
    for (int value = -32768; value <= 32767; ++value) {
        char out[16] = {};
        const char* const end = write_decimal(out, value);
        ASSERT_EQ(std::string(static_cast<const char*>(out), end), std::to_string(value));
    }
}

TEST(WriteFieldNumber, CopiesFieldsThatStandAsWrittenAndWritesTheOthers)
{
    // Rows whose two sides differ, such as "007" to "7" and "70000" to "4464", fail if the field's
    // bytes are copied unread.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0", "0"}, {"5", "5"}, {"42", "42"}, {"399", "399"}, {"007", "7"}, {"00", "0"}, {"1234", "1234"},
        {"70000", "4464"}, {"", "0"}, {"-5", "-5"}, {"+5", "5"}, {" 12", "12"}, {"3x", "3"}, {"-0", "0"},
    };
    for (const auto& [field, written] : cases) {
        const std::string block = field_in_block(field);
        char out[16] = {};
        const char* const end = write_field_number(out, block.data(), block.data() + field.size());
        EXPECT_EQ(std::string(static_cast<const char*>(out), end), written) << '"' << field << '"';
    }
}

TEST(ByteAt, ReadsZeroPastTheEnd)
{
    EXPECT_EQ(byte_at("ab", 1), 'b');
    EXPECT_EQ(byte_at("ab", 2), '\0');
    // Plain char is signed on some platforms and unsigned on others; 0x80 must give -128 on both.
    EXPECT_EQ(signed_byte('\x80'), -128);
    EXPECT_EQ(signed_byte('\x7f'), 127);
}

} // namespace
} // namespace todo
