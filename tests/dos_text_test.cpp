/*
 * Checks the translation between DOS text and plain lines in both directions, and the growing
 * character array beside it. Rows of input and expected output drive the reader at many block
 * sizes, and the writer both through a file and through a sink that appends to a string. Bytes
 * given to a writer can wait in its buffer, so the tests flush it, or rely on a refused reserve,
 * before they compare what came out. Tests that need a refused memory request share one impossible
 * size and skip themselves under AddressSanitizer.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/dos_text.hpp"
#include "common/files.hpp"
#include "in_memory.hpp"
#include "test_support.hpp"

namespace todo {
namespace {

using test::same_bytes;
using namespace std::string_literals;

using test::read_lines;

struct reading_case {
    const char* name;
    std::string data;
    // Each expected line keeps its line feed, so that an unfinished last line, "two" in
    // "one\ntwo", is told apart from a finished one.
    std::vector<std::string> lines;
};

// A hex escape takes in every hex digit that follows, so "\x1a" must stand apart from "ef" and
// "abc". Rows with a NUL need the s suffix, since a plain literal would end at the first NUL. In
// "\ra\rb\r\r\nc\r" all five CRs go, which leaves "ab\n" and an unfinished "c".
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
    // The reader looks at 64 bytes at a time: CRs, line feeds and 0x1A on
    // each side of such a boundary.
    {"CR last in a chunk before its line feed", std::string(63, 'a') + "\r\nb", {std::string(63, 'a') + "\n", "b"}},
    {"CR last in a chunk without line feed", std::string(63, 'a') + "\rb\n", {std::string(63, 'a') + "b\n"}},
    {"CR first in a chunk", std::string(64, 'a') + "\r\n", {std::string(64, 'a') + "\n"}},
    {"line feed first in a chunk", std::string(64, 'a') + "\nb", {std::string(64, 'a') + "\n", "b"}},
    {"0x1A last in a chunk", std::string(63, 'a') + "\x1a\n", {std::string(63, 'a')}},
    {"0x1A first in a chunk", std::string(64, 'a') + "\x1a\n", {std::string(64, 'a')}},
    {"CR before 0x1A at a chunk boundary", std::string(63, 'a') + "\r\x1a", {std::string(63, 'a')}},
    {"stray CRs in a later chunk", std::string(100, 'a') + "\r\n" + std::string(30, 'b') + "\rc\r\rd\n",
     {std::string(100, 'a') + "\n", std::string(30, 'b') + "cd\n"}},
    {"CR after a stray CR's line", "a\rb\n" + std::string(70, 'c') + "\r\n", {"ab\n", std::string(70, 'c') + "\n"}},
    {"0x1A after stray CRs", "a\r\rb\r\x1a" "c\n", {"ab"}},
    {"doubled CR before line feed", "a\r\r\nb\r\r\r\n", {"a\n", "b\n"}},
    // A block with a stray CR loses all its CRs, the one that the block
    // before ended with included.
    {"stray CR after a CR LF that blocks split", std::string(62, 'a') + "\r\nb\rc\r\n",
     {std::string(62, 'a') + "\n", "bc\n"}},
    {"0x1A far into a block", std::string(200, 'a') + "\n" + std::string(100, 'b') + "\x1a\nc\n",
     {std::string(200, 'a') + "\n", std::string(100, 'b')}},
    {"CR line feed CR", "\r\n\r", {"\n"}},
};

// The parameter is the block size handed to the reader.
class TextReader : public ::testing::TestWithParam<std::size_t> {};

TEST_P(TextReader, ReadsTheSameLinesWhateverTheBlockSize)
{
    // The whole table runs inside one test for each block size, so only the trace names the row
    // that failed.
    for (const auto& row : reading_cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(read_lines(row.data, GetParam()), row.lines);
    }
}

// Size 1 parts every CR from its line feed, 63 to 65 put the end of a block on either side of the
// reader's 64-byte step, and 64 * 1024 takes even the row of 10003 bytes whole.
INSTANTIATE_TEST_SUITE_P(BlockSizes, TextReader,
                         ::testing::Values(1, 2, 3, 7, 63, 64, 65, 512, 1024, 2048, 4096, 8192, 64 * 1024,
                                           sys::block_size));

// Line lengths run from 0 to 16 over and over, so the CR LF pairs fall at shifting offsets and
// blocks of different sizes part different pairs.
TEST(TextReader, SplitsNoCrLfAtAnyBlockBoundary)
{
    std::string data;
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        std::string text(static_cast<std::size_t>(i % 17), static_cast<char>('a' + i % 26));
        data += text + "\r\n";
        expected.push_back(text + "\n");
    }
    // The longest line takes 18 bytes with its CR LF, so these sizes cover blocks smaller than a
    // line as well as blocks that hold several.
    for (std::size_t block = 1; block <= 40; ++block)
        EXPECT_EQ(read_lines(data, block), expected) << "block size " << block;
}

TEST(TextReader, ReadsAFileToItsEndWithoutFailing)
{
    // Locals go in reverse order, so the folder outlives the descriptor and the reader that use a
    // file in it.
    const test::scratch_dir dir;
    const auto name = dir.write("in.txt", "a\r\nb");
    descriptor file(sys::open_for_reading(name.c_str()));
    // Blocks of 2 cut the four bytes between the CR and its line feed: "a\r", then "\nb".
    text_reader in(file.get(), 2);
    EXPECT_EQ(read_lines(in), (std::vector<std::string>{"a\n", "b"}));
    // Asked only after the last line, because the end of the file must not count as a failed read.
    EXPECT_FALSE(in.failed());
}

struct writing_case {
    const char* name;
    std::string text;
    std::string written;
};

// Writing does not undo reading where CRs are concerned: "a\r\n\r" gains a second CR before the
// line feed, and reading the result back would give just "a\n".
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
    const test::scratch_dir dir;
    for (const auto& row : writing_cases) {
        SCOPED_TRACE(row.name);
        // Every row writes to the same name, so creating the file has to empty it: the row "a\nb"
        // writes four bytes where the row before left six.
        const auto name = dir.path("message").string();
        descriptor file(sys::create_for_writing(name.c_str()));
        EXPECT_TRUE(write_dos_text(file.get(), row.text));
        // Closed before the file is read back, and checked, since a close can report an error that
        // the writes did not.
        EXPECT_TRUE(close_output(file));
        EXPECT_TRUE(same_bytes(row.written, test::read_file(name))) << "written at once, as messages are";
        // A block of 1 is smaller than the CR LF that a single line feed becomes, so the writer
        // must cope with a pair that its buffer size cannot hold.
        for (const std::size_t block : std::vector<std::size_t>{1, 2, 5, 1024}) {
            std::string memory;
            text_writer writer(test::appending_to(memory), block);
            writer.put(row.text);
            EXPECT_TRUE(writer.flush());
            EXPECT_TRUE(same_bytes(row.written, memory)) << "block size " << block;
        }
    }
}

// Mixes the single-character, string and plain calls on one writer, to show that their bytes keep
// the order of the calls. The eight bytes expected are more than the buffer of 3.
TEST(TextWriter, WritesCharactersThroughTheSameTranslation)
{
    std::string memory;
    text_writer writer(test::appending_to(memory), 3);
    writer.put('x');
    writer.put('\n');
    writer.put_plain("abcd");
    writer.put('\0');
    EXPECT_TRUE(writer.flush());
    EXPECT_TRUE(same_bytes("x\r\nabcd\0"s, memory));
}

// What the reader does with a CR that no line feed follows: the byte is
// dropped where it stands, the rest moved up, data without one left as it is.
TEST(DropEvery, TakesOutEachOfTheByteAndKeepsTheRestInOrder)
{
    struct dropping_case {
        const char* name;
        std::string data;
        std::string kept;
    };
    const std::vector<dropping_case> cases = {
        {"none", "ab\ncd", "ab\ncd"},
        {"empty", "", ""},
        {"first", "\rab", "ab"},
        {"last", "ab\r", "ab"},
        {"between", "a\rb\r\rc", "abc"},
        {"only", "\r\r\r", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::string data = row.data;
        // The bytes move within the string, whose own length stays the same, so only the returned
        // size tells where the kept part ends: "a\rb\r\rc" has six bytes and gives 3.
        const std::size_t size = drop_every('\r', data.data(), data.size());
        EXPECT_TRUE(same_bytes(row.kept, data.substr(0, size)));
    }
}

// A reserve for less than the buffer holds already leaves it as it is.
TEST(TextWriter, KeepsItsBufferWhereAReserveAsksForLess)
{
    std::string memory;
    text_writer writer(test::appending_to(memory), 4096);
    EXPECT_TRUE(writer.reserve(16));
    // 4000 bytes fit the first 4096 but not the 16 asked for.
    const std::string claimed(4000, 'c');
    std::memcpy(writer.claim(claimed.size()), claimed.data(), claimed.size());
    // commit takes the end of the bytes filled in, not their count. claim(0) gives the start of
    // the room again, as nothing was committed in between.
    writer.commit(writer.claim(0) + claimed.size());
    EXPECT_TRUE(writer.flush());
    EXPECT_TRUE(same_bytes(claimed, memory));
}

// A size that no heap can give, so that a request for it fails at once
// as one does where memory has run out; read at run time, so that the
// compiler does not refuse the request.  AddressSanitizer stops the
// program at such a request instead.
volatile std::size_t never_given_size = ~std::size_t{0} - 4095;
// Only 4095 below the largest size, so both sizes passed as this value are refused, while a
// smaller need beside it can still be met.
const std::size_t never_given = never_given_size;

// Gives the reason to skip, or an empty string where a request may fail and return. The test of
// __has_feature is nested because a compiler that lacks it could not parse the call in the same
// condition.
std::string why_no_failed_request()
{
#if defined(__SANITIZE_ADDRESS__)
    return "AddressSanitizer stops at a request that cannot be met";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return "AddressSanitizer stops at a request that cannot be met";
#endif
#endif
    return {};
}

TEST(HeapArray, GrowsToJustWhatIsNeededWhereTheGenerousSizeCannotBeHad)
{
    if (const auto why = why_no_failed_request(); !why.empty())
        GTEST_SKIP() << why;
    heap_array<char> array;
    // Asserted, not expected, because the copy that follows needs the room.
    ASSERT_TRUE(array.try_resize(8));
    std::memcpy(array.data(), "kept it", 8);
    // The first size is the need, the second the generous wish. The wish is refused here, so the
    // array must fall back to exactly 100 and carry its eight bytes over.
    EXPECT_TRUE(array.try_grow(100, never_given));
    EXPECT_EQ(array.size(), 100u);
    EXPECT_STREQ(array.data(), "kept it");
    EXPECT_TRUE(array.try_grow(100, never_given)) << "what it holds is enough";
    EXPECT_TRUE(array.try_grow(60, never_given));
    EXPECT_EQ(array.size(), 100u) << "a growth to less leaves it as it is";
    // Now the need itself is refused, and the array must come out with its old size and contents
    // rather than empty.
    EXPECT_FALSE(array.try_grow(never_given, never_given));
    EXPECT_EQ(array.size(), 100u);
    EXPECT_STREQ(array.data(), "kept it");
}

// The writer latches the first failure only: a failed write, or a
// shortage, which its reserve tells at once, after writing out what came
// before it.
TEST(TextWriter, LatchesAShortageOfItsReserveAtOnce)
{
    if (const auto why = why_no_failed_request(); !why.empty())
        GTEST_SKIP() << why;
    std::string memory;
    text_writer writer(test::appending_to(memory), 16);
    writer.put("before\n");
    // The eight bytes of "before\r\n" fit the buffer of 16, so nothing but this reserve makes them
    // reach the sink.
    EXPECT_FALSE(writer.reserve(never_given));
    EXPECT_TRUE(writer.out_of_memory());
    EXPECT_TRUE(writer.dropping());
    EXPECT_TRUE(same_bytes("before\r\n", memory)) << "what came before the reserve is written out";
    writer.put("after\n");
    // flush answers for failed writes only, so it succeeds although "after\n" was thrown away.
    EXPECT_TRUE(writer.flush());
    EXPECT_TRUE(same_bytes("before\r\n", memory)) << "output after the shortage is dropped";
    EXPECT_FALSE(writer.failed());
}

// A sink that refuses every write. It never looks at its context, so a null one will do.
bool failing_write(void*, const char*, std::size_t)
{
    return false;
}

TEST(TextWriter, KeepsAFailedWriteAsTheFailureWhenMemoryRunsShortAfterIt)
{
    if (const auto why = why_no_failed_request(); !why.empty())
        GTEST_SKIP() << why;
    text_writer writer(byte_sink{failing_write, nullptr}, 16);
    writer.put("lost\n");
    EXPECT_FALSE(writer.flush());
    // The results are left aside: what counts is that neither refused request replaces the failure
    // already latched.
    writer.reserve(never_given);
    static_cast<void>(writer.claim(never_given));
    EXPECT_TRUE(writer.failed());
    EXPECT_FALSE(writer.out_of_memory());
}

TEST(TextWriter, KeepsAShortageAsTheFailureWhenAWriteFailsAfterIt)
{
    if (const auto why = why_no_failed_request(); !why.empty())
        GTEST_SKIP() << why;
    text_writer writer(byte_sink{failing_write, nullptr}, 16);
    EXPECT_FALSE(writer.reserve(never_given));
    writer.put("dropped\n");
    // True although the sink refuses everything, which shows that the sink was not called.
    EXPECT_TRUE(writer.flush()) << "nothing is written after the shortage";
    EXPECT_TRUE(writer.out_of_memory());
    EXPECT_FALSE(writer.failed());
}

// Held output: what the writer must keep back until the caller knows it,
// with buffers small enough that it is set aside in many blocks.
struct holding_case {
    const char* name;
    std::size_t held_size; // bytes written while holding, after "front"
    bool dropped;
};

// Flushing after each byte must bring out "before ", which came ahead of the hold, and nothing
// later. The held text may then be changed, and is either let out in its place or left out
// altogether.
TEST(TextWriter, HoldsOutputBackUntilReleasedOrDropped)
{
    const std::vector<holding_case> cases = {
        {"nothing more", 0, false},
        {"less than a buffer", 3, false},
        {"many buffers", 1000, false},
        {"dropped, less than a buffer", 3, true},
        {"dropped, many buffers", 1000, true},
    };
    for (const auto& row : cases) {
        for (const std::size_t block : std::vector<std::size_t>{1, 4, 16, 1024}) {
            SCOPED_TRACE(std::string(row.name) + ", block size " + std::to_string(block));
            std::string memory;
            text_writer writer(test::appending_to(memory), block);
            writer.put_plain("before ");
            writer.hold();
            writer.put_plain("frXnt");
            const std::string held(row.held_size, 'h');
            for (const char c : held) {
                writer.put(c);
                EXPECT_TRUE(writer.flush());
                EXPECT_TRUE(same_bytes("before ", memory)) << "nothing held is written out";
            }
            // The offset counts from the hold, not from the start of the output, so 2 is the X of
            // "frXnt". With a block of 1 that byte has long left the buffer and must still be
            // found.
            writer.held_byte(2) = 'o';
            if (row.dropped)
                writer.drop_held();
            else
                writer.release();
            writer.put_plain(" after");
            EXPECT_TRUE(writer.flush());
            // With the held part dropped, the space ending "before " meets the one that starts "
            // after", hence two spaces.
            EXPECT_TRUE(same_bytes(row.dropped ? "before  after" : "before front" + held + " after", memory));
        }
    }
}

// Held output is set aside before a claim larger than the buffer; the room
// claimed must then be there in full, whatever was set aside.
TEST(TextWriter, GivesTheRoomClaimedAfterSettingHeldOutputAside)
{
    // None of these sizes fills the buffer of 16, so the held bytes are still in it when the claim
    // of 1000 comes.
    for (const std::size_t held : std::vector<std::size_t>{1, 7, 9, 15}) {
        SCOPED_TRACE(std::to_string(held) + " bytes held in a buffer of 16");
        std::string memory;
        text_writer writer(test::appending_to(memory), 16);
        writer.hold();
        writer.put_plain(std::string(held, 'h'));
        const std::string claimed(1000, 'c');
        std::memcpy(writer.claim(claimed.size()), claimed.data(), claimed.size());
        writer.commit(writer.claim(0) + claimed.size());
        writer.release();
        EXPECT_TRUE(writer.flush());
        EXPECT_TRUE(same_bytes(std::string(held, 'h') + claimed, memory));
    }
}

TEST(TextWriter, HoldsAgainAfterARelease)
{
    std::string memory;
    text_writer writer(test::appending_to(memory), 2);
    for (int record = 0; record < 3; ++record) {
        writer.hold();
        // The question mark keeps a place for a byte known only later. A record of seven bytes
        // outgrows the buffer of 2, so that place is set aside before it is filled in.
        writer.put_plain("?:" + std::string(5, 'x'));
        // Offset 0 must mean the start of this record, so each hold has to count afresh.
        writer.held_byte(0) = static_cast<char>('a' + record);
        writer.release();
        writer.put('\n');
    }
    EXPECT_TRUE(writer.flush());
    EXPECT_TRUE(same_bytes("a:xxxxx\r\nb:xxxxx\r\nc:xxxxx\r\n", memory));
}

TEST(CloseOutput, ReportsAFailedClose)
{
    descriptor file(sys::create_for_writing(test::null_device().c_str()));
    ASSERT_TRUE(file);
    // Two owners of one descriptor number: resetting this one closes it, so the close through the
    // other has to fail.
    descriptor closed_underneath(file.get());
    closed_underneath.reset();
    EXPECT_FALSE(close_output(file));
    // The number is given up even when the close fails, or the destructor would close it again.
    EXPECT_FALSE(file);
}

} // namespace
} // namespace todo
