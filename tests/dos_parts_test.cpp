// The parts of the DOS start-up code and system file that are plain code:
// the command tail split into arguments, the program's path found after
// the environment, the keys that tell files apart, and the heap.

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "dos/command_line.hpp"
#include "dos/heap.hpp"
#include "dos/names.hpp"

namespace todo {
namespace {

using namespace std::string_literals;

// Runs the splitter over two local arrays sized by its own limits, one for the texts and one for
// the pointers to them. Only the first `count` pointers are read, and each is copied into a string
// before the arrays go out of scope.
std::vector<std::string> split(std::string_view tail)
{
    std::array<char, dos::argument_text_room> texts{};
    std::array<char*, dos::most_arguments> arguments{};
    const std::size_t count = dos::split_command_tail(tail, texts.data(), arguments.data());
    return {arguments.begin(), arguments.begin() + static_cast<std::ptrdiff_t>(count)};
}

// The tail is given as DOS hands it over, with the separator typed after the program's name still
// in front. It ends at its first NUL, so a row cannot hold one.
struct split_case {
    const char* tail;
    std::vector<std::string> arguments;
};

TEST(DosCommandTail, IsSplitAsTheMicrosoftRuntimeSplitsACommandLine)
{
    const std::vector<split_case> cases = {
        {"", {}},
        {"   \t ", {}},
        {" TODO.TXT TODO.CSV", {"TODO.TXT", "TODO.CSV"}},
        {"\tA\t\tB ", {"A", "B"}},
        {" A B\rC D", {"A", "B"}},
        {" \"A B\" C", {"A B", "C"}},
        {" A\"B C\"D", {"AB CD"}},
        {" \"\" X", {"", "X"}},
        {" \"A \"\"B\"\" C\"", {"A \"B\" C"}},
        {" C:\\DIR\\ X", {"C:\\DIR\\", "X"}},
        {" \"C:\\DIR\\\\\" X", {"C:\\DIR\\", "X"}},
        {" A\\\"B", {"A\"B"}},
        {" A\\\\\\\"B", {"A\\\"B"}},
        {" A\\\\\"B C\"", {"A\\B C"}},
        {" \"unclosed quote", {"unclosed quote"}},
        {" A\\", {"A\\"}},
        {" A\\\\\rB", {"A\\\\"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.tail);
        EXPECT_EQ(split(row.tail), row.arguments);
    }
}

TEST(DosCommandTail, HoldsTheLongestTailThatDosPasses)
{
    // Single letters parted by single spaces make the most arguments a tail can hold, which tries
    // the room for pointers. The halving drops an odd character, and the space added at the end
    // makes up for it when the longest tail is odd.
    const std::string one_letter_each = [] {
        std::string tail;
        for (std::size_t i = 0; i < dos::longest_tail / 2; ++i)
            tail += " x";
        return tail + " ";
    }();
    EXPECT_EQ(split(one_letter_each).size(), dos::longest_tail / 2);
    const std::string quotes(dos::longest_tail, '"');
    // The first quote opens a quoted part and every two after it give one plain quote: 7 quotes
    // would give 3. The same formula holds for an even length, where the quote left over only
    // closes the part.
    EXPECT_EQ(split(quotes), (std::vector<std::string>{std::string((dos::longest_tail - 1) / 2, '"')}));
    // The tail handed over is 201 characters, more than DOS passes. What lies past the longest
    // tail is cut off, and the leading space uses up one of the characters kept, hence the one
    // less.
    EXPECT_EQ(split(" " + std::string(200, 'y')), (std::vector<std::string>{std::string(dos::longest_tail - 1, 'y')}));
}

// Hands the environment over as a function from index to character, together with its size. The
// function does not check its index, so the search itself has to stop at the size. A result equal
// to the size means that no path was found.
std::size_t path_start(const std::string& environment)
{
    return dos::program_path_start([&](std::size_t i) { return environment[i]; }, environment.size());
}

TEST(DosEnvironment, GivesTheProgramPathAfterItsStrings)
{
    const std::string path = "C:\\TOOLS\\CSVLIST.EXE\0"s;
    // The first NUL of the closing pair ends COMSPEC's string and the second ends the list. The s
    // suffix is needed to keep NULs inside a literal. These strings take 36 bytes, so with the two
    // bytes of the count the path starts at 38.
    const std::string strings = "PATH=C:\\DOS\0COMSPEC=C:\\COMMAND.COM\0\0"s;
    EXPECT_EQ(path_start(strings + "\1\0"s + path), strings.size() + 2);
    // With no strings the list is a single NUL at 0, the count takes 1 and 2, and the path starts
    // at 3.
    EXPECT_EQ(path_start("\0\1\0"s + path), 3u) << "no strings";
    EXPECT_EQ(path_start(strings + "\2\0"s + path), strings.size() + 2 + path.size()) << "a count other than 1";
    // The count is a word with its low byte first, so the bytes 1, 1 are 257. Looking at the low
    // byte alone would take it for 1.
    EXPECT_EQ(path_start(strings + "\1\1"s + path), strings.size() + 2 + path.size()) << "a count of 257";
    EXPECT_EQ(path_start(strings), strings.size()) << "DOS 2: no count";
    EXPECT_EQ(path_start("PATH=C:\\DOS"), 11u) << "strings that do not end";
}

TEST(DosFileKey, IsTheSameForEverySpellingOfAName)
{
    const std::vector<std::vector<std::string>> same = {
        {"C:\\LISTS\\TODO.TXT", "c:\\lists\\todo.txt", "C:/LISTS/TODO.TXT", "C:\\Lists\\Todo.Txt"},
        {"C:\\TODOLIST.TXT", "C:\\TODOLISTX.TXT", "C:\\TODOLIST.TXTX"},
        {"C:\\LONGFOLDER\\A", "C:\\LONGFOLDERNAME\\A"},
        // DOS drops the dot of an empty extension, of a folder's too.
        {"C:\\TODO", "C:\\TODO.", "c:\\todo."},
        {"C:\\TODOLIST", "C:\\TODOLISTX.", "C:\\TODOLIST."},
        {"C:\\SUB\\OLD.TXT", "C:\\SUB.\\OLD.TXT", "c:\\sub./old.txt"},
        {"C:\\A\\B\\C", "C:\\A.\\B.\\C.", "C:\\A\\B.\\C"},
    };
    for (const auto& names : same)
        for (const auto& name : names)
            EXPECT_EQ(dos::file_key(name), dos::file_key(names.front())) << name;
}

TEST(DosFileKey, TellsDifferentFilesApart)
{
    const std::vector<std::string> names = {
        "C:\\TODO.TXT", "D:\\TODO.TXT", "C:\\TODO.CSV", "C:\\TODO",    "C:\\TODO.TX",
        "C:\\A\\TODO.TXT", "C:\\TODOLIS.TXT", "C:\\TODO.TXT\\X", "C:\\AB\\C", "C:\\A\\BC",
        "C:\\TODO\\X", "C:\\TODOX", "C:\\TODOTXT", "C:\\TODO.X", "C:\\TODO.\\X.TXT", "C:\\TODOX.TXT",
        // Only letters have a case: '{' is not a lower-case '['.
        "C:\\{.TXT", "C:\\[.TXT",
    };
    // Starting j after i takes each pair once and never compares a name with itself.
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            EXPECT_NE(dos::file_key(names[i]), dos::file_key(names[j])) << names[i] << " and " << names[j];
    // The top bit of the 64 is clear in each of these keys, so a change to how keys are made must
    // leave it unused.
    for (const auto& name : names)
        EXPECT_EQ(dos::file_key(name) >> 63, 0u) << name;
}

TEST(DosDriveKey, IsOneForEveryNameOnADrive)
{
    // Only the drive letter counts, or for a network name the server and the share together, in
    // either case and with either slash. A name with neither has the same key as an empty name.
    const std::vector<std::vector<std::string>> same = {
        {"C:\\TODO.TXT", "c:\\lists\\todo.txt", "C:", "C:/A/B"},
        {"\\\\SERVER\\SHARE\\TODO.TXT", "\\\\server\\share\\lists\\todo.txt", "//SERVER/SHARE/A"},
        {"\\TODO.TXT", ""},
    };
    for (const auto& names : same)
        for (const auto& name : names)
            EXPECT_EQ(dos::drive_key(name), dos::drive_key(names.front())) << name;
}

TEST(DosDriveKey, TellsDrivesAndSharesApart)
{
    // The two shares of one server, and the one share name on two servers, show that both parts go
    // into the key. The name without a drive must not fall together with a lettered drive either.
    const std::vector<std::string> names = {"C:\\TODO.TXT", "E:\\TODO.TXT", "\\\\SERVER\\SHARE\\TODO.TXT",
                                            "\\\\SERVER\\OTHER\\TODO.TXT", "\\\\OTHER\\SHARE\\TODO.TXT", "\\TODO.TXT"};
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            EXPECT_NE(dos::drive_key(names[i]), dos::drive_key(names[j])) << names[i] << " and " << names[j];
}

// A heap over memory of its own, 8-aligned as DOS's data segment is.
class test_heap {
public:
    // The size is rounded down to whole 8-byte words. The extra word is never given to the heap;
    // it keeps the vector from being empty, so that a size of 0 still gives a real address, with
    // the range's begin and end equal.
    explicit test_heap(std::size_t size) : memory_(size / 8 + 1), heap_(memory_.data(), memory_.data() + size / 8) {}
    dos::heap& operator*() { return heap_; }
    dos::heap* operator->() { return &heap_; }
    std::size_t offset(const void* p) const
    {
        return static_cast<std::size_t>(static_cast<const char*>(p) - reinterpret_cast<const char*>(memory_.data()));
    }

private:
    // Must stay declared before the heap, since members are initialised in this order and the heap
    // is built from this vector's address.
    std::vector<std::uint64_t> memory_;
    dos::heap heap_;
};

TEST(DosHeap, GivesOutBlocksUntilItsMemoryRunsOut)
{
    test_heap heap(4096);
    std::vector<void*> blocks;
    while (void* block = heap->allocate(100)) {
        // Each block is filled to its last byte with its own number, so a header or a neighbour
        // laid over it shows up in the check below. There are at most 40 blocks, so the numbers
        // fit in a byte.
        std::memset(block, static_cast<int>(blocks.size()), 100);
        blocks.push_back(block);
    }
    // With 8-byte words a block of 100 takes 116 bytes with its header, rounded up to 128, which
    // makes 32 blocks in 4096 bytes. The bounds leave room for other word sizes.
    EXPECT_GE(blocks.size(), 30u);
    EXPECT_LE(blocks.size(), 4096u / 100);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[99], i) << "block " << i << " was written over";
    EXPECT_EQ(heap->allocate(0), nullptr) << "even an empty block needs room";
    EXPECT_LE(heap->largest_free(), 100u);
    EXPECT_LE(heap->peak(), 4096u);
}

TEST(DosHeap, JoinsFreedNeighboursIntoOneBlock)
{
    test_heap heap(4096);
    void* a = heap->allocate(1000);
    void* b = heap->allocate(1000);
    void* c = heap->allocate(1000);
    ASSERT_NE(c, nullptr);
    // Three blocks of 1000 leave only about a quarter of the range free, so this must fail. The
    // 2000 asked for below then fit only if the first two freed blocks have become one.
    EXPECT_EQ(heap->allocate(2500), nullptr);
    heap->release(a);
    heap->release(b);
    void* joined = heap->allocate(2000);
    EXPECT_EQ(joined, a) << "the first free run that is large enough is taken";
    heap->release(joined);
    heap->release(c);
    // Only a single block over nearly the whole range is this large, so the last two releases must
    // have joined free space on both sides.
    EXPECT_GE(heap->largest_free(), 4000u);
    heap->release(nullptr);
}

TEST(DosHeap, GrowsTheTopBlockInPlaceAndMovesOneThatIsHemmedIn)
{
    test_heap heap(16384);
    auto* first = static_cast<char*>(heap->allocate(100));
    void* next = heap->allocate(100);
    std::memcpy(first, "kept bytes", 10);

    // The block moves past the second one and becomes the last in use, which is what lets the next
    // growth happen in place.
    auto* moved = static_cast<char*>(heap->reallocate(first, 1000));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, first) << "the next block stands in the way";
    EXPECT_EQ(std::string(moved, 10), "kept bytes");

    auto* grown = static_cast<char*>(heap->reallocate(moved, 8000));
    EXPECT_EQ(grown, moved) << "the top block grows in place";
    EXPECT_EQ(std::string(grown, 10), "kept bytes");
    EXPECT_EQ(heap->reallocate(grown, 100000), nullptr);
    EXPECT_EQ(std::string(grown, 10), "kept bytes") << "a failed growth leaves the block as it was";

    auto* shrunk = static_cast<char*>(heap->reallocate(grown, 10));
    EXPECT_EQ(shrunk, grown);
    // The gap that the first block left near the start is too small for 4000 bytes, so the search
    // goes on to the space right behind the shrunk block.
    void* after = heap->allocate(4000);
    EXPECT_GT(heap.offset(after), heap.offset(next)) << "what a shrunk block gave back is used";
    EXPECT_LT(heap.offset(after), heap.offset(shrunk) + 200);
    EXPECT_NE(heap->reallocate(nullptr, 10), nullptr) << "a null block is allocated";
}

TEST(DosHeap, KeepsHowFarItsBlocksReached)
{
    test_heap heap(4096);
    EXPECT_EQ(heap->size(), 4096u);
    EXPECT_EQ(heap->peak(), 0u);
    void* first = heap->allocate(100);
    EXPECT_GE(heap->peak(), 100u);
    // The peak counts from the start of the range and takes in headers and rounding, not just the
    // bytes asked for.
    EXPECT_LE(heap->peak(), 100u + 64) << "a block costs its header and its alignment";
    void* second = heap->allocate(1000);
    const std::size_t both = heap->peak();
    EXPECT_GE(both, 1100u);
    heap->release(second);
    heap->release(first);
    EXPECT_EQ(heap->peak(), both) << "the peak is the most ever reached";
    // All is free again, so the small block lands at the start. Growing it to 2000 passes the
    // earlier peak of a little over 1100, which shows that growth raises the peak as allocation
    // does.
    void* grown = heap->reallocate(heap->allocate(10), 2000);
    ASSERT_NE(grown, nullptr);
    EXPECT_GE(heap->peak(), 2000u) << "a block grown in place reaches further";
}

TEST(DosHeap, HasNoMemoryWhenGivenTooLittle)
{
    // Less than the least block (two headers of two words each), however
    // the memory is aligned.
    const std::size_t short_of_a_block = 4 * sizeof(std::size_t) - 8;
    // Each size is a multiple of 8, so the rounding in test_heap leaves it as it is. With 8-byte
    // words they are 0, 8 and 24, against a least block of 32.
    for (const std::size_t size : {std::size_t{0}, std::size_t{8}, short_of_a_block}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        test_heap heap(size);
        EXPECT_EQ(heap->allocate(1), nullptr);
        EXPECT_EQ(heap->largest_free(), 0u);
        EXPECT_EQ(heap->size(), 0u);
    }
    // A heap that was never given memory must refuse in the same way, not read through unset
    // pointers.
    dos::heap unset;
    EXPECT_EQ(unset.allocate(1), nullptr);
}

// Exact bounds of the heap's blocks: a block's header is two words, which
// are also its alignment, and the smallest block is two headers.
constexpr std::size_t header = 2 * sizeof(std::size_t);
// With 8-byte words the header is 16 bytes and this is 32, so even a request for one byte takes 32
// and has 16 to use.
constexpr std::size_t smallest_block = 2 * header;

// Memory aligned as a block is, for a heap laid anywhere in it.
struct aligned_memory {
    // The alignment makes an offset that is a multiple of the header an aligned address too, so
    // the tests can name the exact address of a block.
    alignas(header) std::array<char, 4096> bytes;
    char* at(std::size_t offset) { return bytes.data() + offset; }
};

TEST(DosHeap, HoldsOneBlockInExactlyTheSmallestBlock)
{
    aligned_memory memory;
    dos::heap heap(memory.at(0), memory.at(smallest_block));
    EXPECT_EQ(heap.size(), smallest_block);
    EXPECT_EQ(heap.largest_free(), smallest_block - header);
    EXPECT_EQ(heap.allocate(smallest_block - header), memory.at(header));
    EXPECT_EQ(heap.allocate(1), nullptr);

    // One byte less moves the range's end down by a whole header, leaving too little for any
    // block.
    dos::heap one_short(memory.at(0), memory.at(smallest_block - 1));
    EXPECT_EQ(one_short.size(), 0u);
    EXPECT_EQ(one_short.allocate(1), nullptr);
}

// Its range starts at the first aligned byte of the memory given and ends
// at the last aligned one.
TEST(DosHeap, TakesTheAlignedPartOfTheMemoryGiven)
{
    struct range_case {
        std::size_t begin, end;
        // Not looked at when the size is 0, as no block is given out then.
        std::size_t first_block; // where the range starts
        std::size_t size;
    };
    // With a header of 16, memory from 15 to 175 is used from 16 to 160, which is 144 bytes or
    // nine headers. In the last row 17 to 63 shrinks to 32 to 48, half of the smallest block, so
    // the size is 0 and not 16.
    const std::vector<range_case> cases = {
        {0, 10 * header, 0, 10 * header},
        {1, 10 * header, header, 9 * header},
        {header - 1, 10 * header + header - 1, header, 9 * header},
        {header, 10 * header + 1, header, 9 * header},
        {header + 1, 4 * header, 2 * header, smallest_block},
        {header + 1, 4 * header - 1, 2 * header, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE("memory from " + std::to_string(row.begin) + " to " + std::to_string(row.end));
        aligned_memory memory;
        dos::heap heap(memory.at(row.begin), memory.at(row.end));
        EXPECT_EQ(heap.size(), row.size);
        void* const block = heap.allocate(1);
        EXPECT_EQ(block, row.size > 0 ? memory.at(row.first_block + header) : nullptr);
        EXPECT_EQ(heap.peak(), row.size > 0 ? smallest_block : 0u);
    }
}

// A block cut from a free one leaves the rest a block of its own where it
// can be one, the smallest block included, else takes it all.
TEST(DosHeap, SplitsOffARestOfExactlyTheSmallestBlock)
{
    constexpr std::size_t range = 16 * header;
    aligned_memory memory;
    dos::heap heap(memory.at(0), memory.at(range));
    // With a header of 16 the range is 256: 208 bytes and a header take 224 and leave exactly 32,
    // which must stay a free block.
    void* const first = heap.allocate(range - smallest_block - header);
    ASSERT_EQ(first, memory.at(header));
    EXPECT_EQ(heap.peak(), range - smallest_block);
    EXPECT_EQ(heap.largest_free(), smallest_block - header);
    EXPECT_EQ(heap.allocate(smallest_block - header), memory.at(range - smallest_block + header));

    // Laid over the same bytes as the heap before it, whose blocks must not be used from here on.
    // Asking for 224 takes 240, and the 16 left over go to the block, so the peak is the full 256.
    dos::heap whole(memory.at(0), memory.at(range));
    EXPECT_EQ(whole.allocate(range - smallest_block), memory.at(header)) << "a rest of one header is no block";
    EXPECT_EQ(whole.peak(), range);
    EXPECT_EQ(whole.allocate(1), nullptr);
}

TEST(DosHeap, GrowsABlockInPlaceWhereTheFreeBlocksAfterItFitExactly)
{
    constexpr std::size_t range = 16 * header;
    aligned_memory memory;
    dos::heap heap(memory.at(0), memory.at(range));
    char* const first = static_cast<char*>(heap.allocate(header));
    void* const second = heap.allocate(header);
    void* const third = heap.allocate(header);
    ASSERT_EQ(third, memory.at(2 * smallest_block + header));
    std::memcpy(first, "kept", 5);
    heap.release(second);
    // The third block is still in use, so the growth can draw on the released one only. With a
    // header of 16 the two blocks of 32 make 64, just what 48 bytes and a header need.
    EXPECT_EQ(heap.reallocate(first, 2 * smallest_block - header), first) << "the free block after it is just enough";
    EXPECT_STREQ(first, "kept");
    EXPECT_EQ(heap.allocate(1), memory.at(3 * smallest_block + header)) << "the grown block took all of it";

    dos::heap top(memory.at(0), memory.at(range));
    char* const only = static_cast<char*>(top.allocate(1));
    EXPECT_EQ(top.reallocate(only, range - header), only) << "the top block grows to the range's end";
    EXPECT_EQ(top.peak(), range);
    // One byte more than the range can hold, even though the block already has all of it.
    EXPECT_EQ(top.reallocate(only, range - header + 1), nullptr);
}

TEST(DosHeap, GivesTheOldBlockBackWhenAGrowthMovesIt)
{
    constexpr std::size_t range = 32 * header;
    aligned_memory memory;
    dos::heap heap(memory.at(0), memory.at(range));
    char* const first = static_cast<char*>(heap.allocate(header));
    void* const second = heap.allocate(header);
    ASSERT_EQ(second, memory.at(smallest_block + header));
    std::memcpy(first, "moved", 6);
    // With a header of 16 this needs 80 bytes, more than the 32 in front of the second block, so
    // the block goes behind it, from 64 to 144.
    char* const moved = static_cast<char*>(heap.reallocate(first, 4 * header));
    EXPECT_EQ(moved, memory.at(2 * smallest_block + header)) << "the second block stands in the way";
    EXPECT_STREQ(moved, "moved");
    EXPECT_EQ(heap.allocate(header), first) << "where the block stood is free again";
    // What remains is the range less the two smallest blocks, the moved block of five headers and
    // the free block's own header: 512 - 64 - 80 - 16 = 352.
    EXPECT_EQ(heap.largest_free(), range - 2 * smallest_block - 5 * header - header);
}

// A size that, with its header, would not fit in the address space.
TEST(DosHeap, RefusesASizeTooLargeForAnyBlockAndKeepsTheBlockItWouldGrow)
{
    test_heap heap(4096);
    EXPECT_EQ(heap->allocate(~std::size_t{0}), nullptr);
    char* const block = static_cast<char*>(heap->allocate(10));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "kept here", 10);
    EXPECT_EQ(heap->reallocate(block, ~std::size_t{0}), nullptr);
    // Adding a header of 16 to this size wraps round to 7, which would pass for a small request.
    // The size has to be refused before the sum is trusted, and the old block left alone.
    EXPECT_EQ(heap->reallocate(block, ~std::size_t{0} - 8), nullptr);
    EXPECT_STREQ(block, "kept here");
    EXPECT_NE(heap->allocate(100), nullptr) << "the heap goes on giving";
}

} // namespace
} // namespace todo
