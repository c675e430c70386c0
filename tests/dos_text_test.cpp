#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/dos_text.hpp"
#include "common/files.hpp"
#include "test_support.hpp"

namespace todo {
namespace {

using test::same_bytes;
using namespace std::string_literals;

std::vector<std::string> read_all_lines(std::string_view data, std::size_t block_size)
{
    text_reader in(data, block_size);
    std::vector<std::string> lines;
    std::string_view line;
    while (in.read_line(line))
        lines.emplace_back(line);
    return lines;
}

struct reading_case {
    const char* name;
    std::string data;
    std::vector<std::string> lines;
};

const std::vector<reading_case> reading_cases = {
    {"empty data gives no line", "", {}},
    {"CR LF line ends read as LF", "one\r\ntwo\r\n", {"one\n", "two\n"}},
    {"bare LF line ends read the same", "one\ntwo\n", {"one\n", "two\n"}},
    {"last line without line end", "one\ntwo", {"one\n", "two"}},
    {"CR dropped wherever it stands", "\ra\rb\r\r\nc\r", {"ab\n", "c"}},
    {"only CRs give no line", "\r\r\r", {}},
    {"empty lines kept", "\n\r\n\n", {"\n", "\n", "\n"}},
    {"0x1A ends the data mid-line", "ab\ncd\x1a" "ef\ngh\n", {"ab\n", "cd"}},
    {"0x1A first gives no line", "\x1a" "abc\n", {}},
    {"CR before 0x1A dropped", "x\r\x1a\r\n", {"x"}},
    {"NUL is an ordinary byte", "a\0b\n\0\n"s, {"a\0b\n"s, "\0\n"s}},
    {"high bytes pass unchanged", "\xff\x80\xfe\n", {"\xff\x80\xfe\n"}},
    {"long line read whole", std::string(10000, 'x') + "\r\ny", {std::string(10000, 'x') + "\n", "y"}},
};

class TextReader : public ::testing::TestWithParam<std::size_t> {};

TEST_P(TextReader, ReadsTheSameLinesWhateverTheBlockSize)
{
    for (const auto& row : reading_cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(read_all_lines(row.data, GetParam()), row.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, TextReader, ::testing::Values(1, 2, 3, 7, 64 * 1024));

TEST(TextReader, SplitsNoCrLfAtAnyBlockBoundary)
{
    std::string data;
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        std::string text(static_cast<std::size_t>(i % 17), static_cast<char>('a' + i % 26));
        data += text + "\r\n";
        expected.push_back(text + "\n");
    }
    for (std::size_t block = 1; block <= 40; ++block)
        EXPECT_EQ(read_all_lines(data, block), expected) << "block size " << block;
}

TEST(TextReader, ReportsAReadErrorInsteadOfEndOfData)
{
    descriptor folder(sys::open_for_reading("."));
    ASSERT_TRUE(folder);
    text_reader in(folder.get());
    std::string_view line;
    EXPECT_FALSE(in.read_line(line));
    EXPECT_TRUE(in.failed());
}

TEST(TextReader, ReadsAFileToItsEndWithoutFailing)
{
    const test::scratch_dir dir;
    const auto name = dir.write("in.txt", "a\r\nb");
    descriptor file(sys::open_for_reading(name.c_str()));
    text_reader in(file.get(), 2);
    std::string_view line;
    ASSERT_TRUE(in.read_line(line));
    EXPECT_EQ(line, "a\n");
    ASSERT_TRUE(in.read_line(line));
    EXPECT_EQ(line, "b");
    EXPECT_FALSE(in.read_line(line));
    EXPECT_FALSE(in.failed());
}

struct writing_case {
    const char* name;
    std::string text;
    std::string written;
};

const std::vector<writing_case> writing_cases = {
    {"nothing gives nothing", "", ""},
    {"LF written as CR LF", "a\nb\n", "a\r\nb\r\n"},
    {"nothing added at the end", "a\nb", "a\r\nb"},
    {"empty lines", "\n\n", "\r\n\r\n"},
    {"a CR is written unchanged", "a\r\n\r", "a\r\r\n\r"},
    {"NUL and 0x1A written unchanged", "\0\x1a\n"s, "\0\x1a\r\n"s},
};

TEST(DosText, WritesEachLineFeedAsCrLf)
{
    for (const auto& row : writing_cases) {
        SCOPED_TRACE(row.name);
        std::string out;
        append_dos_text(out, row.text);
        EXPECT_TRUE(same_bytes(row.written, out));
        for (const std::size_t block : std::vector<std::size_t>{1, 2, 5, 1024}) {
            std::string memory;
            text_writer writer(memory, block);
            writer.put(row.text);
            EXPECT_TRUE(writer.flush());
            EXPECT_TRUE(same_bytes(row.written, memory)) << "block size " << block;
        }
    }
}

TEST(TextWriter, WritesCharactersThroughTheSameTranslation)
{
    std::string memory;
    text_writer writer(memory, 3);
    writer.put('x');
    writer.put('\n');
    writer.put_plain("abcd");
    writer.put('\0');
    EXPECT_TRUE(writer.flush());
    EXPECT_TRUE(same_bytes("x\r\nabcd\0"s, memory));
}

TEST(TextWriter, LatchesTheFirstWriteError)
{
    descriptor full(sys::create_for_writing("/dev/full"));
    ASSERT_TRUE(full);
    text_writer writer(full.get(), 4);
    writer.put("some text\n");
    EXPECT_TRUE(writer.failed());
    writer.put("more");
    EXPECT_FALSE(writer.flush());
}

TEST(CloseOutput, ReportsAFailedClose)
{
    descriptor file(sys::create_for_writing("/dev/null"));
    ASSERT_TRUE(file);
    descriptor closed_underneath(file.get());
    closed_underneath.reset();
    EXPECT_FALSE(close_output(file));
    EXPECT_FALSE(file);
}

} // namespace
} // namespace todo
