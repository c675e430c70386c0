#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/byte_scan.hpp"

namespace todo {
namespace {

// A little generator of its own, so that every processor sees the same data.
struct random_bytes {
    std::uint32_t state = 12345;
    std::uint32_t below(std::uint32_t bound)
    {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    }
};

// What the block scan must give for `data`: the line feeds of each chunk,
// and whether a CR stands anywhere but right before a line feed or last.
struct scan_result {
    std::vector<std::uint64_t> masks;
    bool lone_cr = false;
    bool operator==(const scan_result&) const = default;
};

scan_result scanned_byte_by_byte(std::string_view data)
{
    scan_result result;
    result.masks.assign((data.size() + chunk_size - 1) / chunk_size, 0);
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '\n')
            result.masks[i / chunk_size] |= std::uint64_t{1} << (i % chunk_size);
        if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] != '\n')
            result.lone_cr = true;
    }
    return result;
}

scan_result scanned_by(bool (*scan)(const char*, std::size_t, std::uint64_t*), std::string_view data)
{
    // The scan reads the chunk after the data, which must be zero.
    std::string padded(data);
    padded.append(chunk_size, '\0');
    scan_result result;
    result.masks.assign((data.size() + chunk_size - 1) / chunk_size, 0);
    result.lone_cr = scan(padded.data(), data.size(), result.masks.data());
    return result;
}

std::uint64_t found_byte_by_byte(const char* chunk, char byte)
{
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < chunk_size; ++i)
        mask |= std::uint64_t{chunk[i] == byte} << i;
    return mask;
}

// The word form everywhere; SSE2 and NEON where the target has them, and
// where the processor has them, SSE2 on 32-bit x86 and AVX2 for the block
// scan on x86-64, after them.
TEST(ByteScan, ListsTheWordFormAndEachFormThatTheTargetHas)
{
    std::vector<std::string> expected = {"words"};
#if defined(TODO_NEON_FORMS)
    expected.push_back("NEON");
#endif
#if defined(__SSE2__)
    expected.push_back("SSE2");
#endif
    const auto first_names = [](auto forms, std::size_t count) {
        std::vector<std::string> names;
        for (const auto& form : forms)
            if (names.size() < count)
                names.push_back(form.name);
        return names;
    };
    const std::size_t all = 3;
    EXPECT_EQ(first_names(byte_mask_forms(), expected.size()), expected);
    EXPECT_EQ(first_names(copy_finding_forms(), all), first_names(byte_mask_forms(), all));
    EXPECT_EQ(first_names(block_scan_forms(), byte_mask_forms().size()), first_names(byte_mask_forms(), all));
}

// Whatever instructions the processor offers the scan, it finds what a
// plain loop finds: blocks of every size up to five chunks, of line feeds,
// CRs and other bytes in every mix, so that each stands at each place of a
// chunk and on each side of a chunk's boundary.
TEST(BlockScan, FindsWhatAPlainLoopFinds)
{
    random_bytes random;
    for (int round = 0; round < 3000; ++round) {
        std::string data(random.below(5 * chunk_size + 2), 'a');
        const std::uint32_t crs = random.below(4);
        for (char& c : data) {
            const std::uint32_t pick = random.below(16);
            c = pick < crs ? '\r' : pick < 2 * crs + 1 ? '\n' : pick == 15 ? '\x8d' : 'a';
        }
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(data.size()) + " bytes");
        const scan_result expected = scanned_byte_by_byte(data);
        EXPECT_EQ(scanned_by(mask_line_feeds, data), expected);
        for (const auto& form : block_scan_forms())
            EXPECT_EQ(scanned_by(form.run, data), expected) << form.name;
    }
}

// Each form, on blocks of every length up to a chunk and a word and from
// two chunks less a word to two chunks and a word, each
// a run of bytes that are near the ones wanted (0x1A, 0x0B, bytes 0x80 to
// 0xFF, 0x8A and 0x8D) with a line feed, a CR, a CR LF or two CRs at
// every place: so each stands at every place of a word and of a chunk,
// the last byte of a length that is no multiple of a word included.
TEST(BlockScan, FindsEachLineEndAtEveryPlaceOfAWordAndAChunk)
{
    const std::vector<std::string> backgrounds = {"\x1a", "\x0b\x0c\x0e\x09", "\x80\x8a\x8d\xff\xfe\xf5\xf2\x85",
                                                  "\n\x1a\x8a\x8d\x0d\x0a\x0c\xff"};
    const std::vector<std::string> line_ends = {"\n", "\r", "\r\n", "\r\r", "\n\r"};
    for (const auto& form : block_scan_forms()) {
        for (std::size_t size = 0; size <= 2 * chunk_size + 8; size += size == chunk_size + 8 ? chunk_size - 16 : 1) {
            for (const auto& background : backgrounds) {
                std::string plain(size, '\0');
                for (std::size_t i = 0; i < size; ++i)
                    plain[i] = background[i % background.size()];
                for (std::size_t at = 0; at < size; ++at) {
                    for (const auto& end : line_ends) {
                        std::string data = plain;
                        data.replace(at, std::min(end.size(), size - at), end, 0, std::min(end.size(), size - at));
                        ASSERT_EQ(scanned_by(form.run, data), scanned_byte_by_byte(data))
                            << form.name << ", " << size << " bytes, at " << at;
                    }
                }
            }
        }
    }
}

// The bytes that a mask must tell apart: those wanted by the tools, their
// neighbours, and the bytes with the top bit set that a signed compare or
// a borrow would take for others.
const std::vector<char> needles = {',', '~', '\n', '\r', '\x1a', '\0', '\x7f', '\x80', '\xff', '\x8a'};

// Chunks of every kind for `byte`: random bytes of the whole range, random
// bytes from the byte and its neighbours, and, in each group of eight
// bytes, every set of places of the byte among others that differ from it
// by one bit.
std::vector<std::string> chunks_for(char byte)
{
    std::vector<std::string> chunks;
    random_bytes random;
    const auto near = [byte](std::uint32_t k) { return static_cast<char>(static_cast<unsigned char>(byte) ^ (1u << k)); };
    for (int round = 0; round < 500; ++round) {
        std::string chunk(chunk_size, '\0');
        for (char& c : chunk)
            c = static_cast<char>(random.below(256));
        chunks.push_back(chunk);
        for (char& c : chunk) {
            const std::uint32_t pick = random.below(10);
            c = pick < 4 ? byte : near(pick);
        }
        chunks.push_back(chunk);
    }
    for (std::size_t group = 0; group < chunk_size / 8; ++group) {
        for (std::uint32_t places = 0; places < 256; ++places) {
            std::string chunk(chunk_size, '\0');
            for (std::size_t i = 0; i < chunk_size; ++i)
                chunk[i] = near(static_cast<std::uint32_t>(i % 8));
            for (std::size_t i = 0; i < 8; ++i)
                if ((places >> i & 1) != 0)
                    chunk[8 * group + i] = byte;
            chunks.push_back(chunk);
        }
    }
    return chunks;
}

TEST(ByteMask, EveryFormFindsWhatAPlainLoopFinds)
{
    for (const char byte : needles) {
        for (const auto& chunk : chunks_for(byte)) {
            const std::uint64_t expected = found_byte_by_byte(chunk.data(), byte);
            ASSERT_EQ(byte_mask(chunk.data(), byte), expected) << int{byte};
            for (const auto& form : byte_mask_forms())
                ASSERT_EQ(form.run(chunk.data(), byte), expected) << form.name << ", byte " << int{byte};
        }
    }
}

TEST(CopyChunkFinding, EveryFormCopiesTheChunkAloneAndFindsWhatAPlainLoopFinds)
{
    std::vector<copy_finding_form> forms(copy_finding_forms().begin(), copy_finding_forms().end());
    forms.push_back({"the build's own", copy_chunk_finding});
    for (const char byte : needles) {
        for (const auto& chunk : chunks_for(byte)) {
            const std::uint64_t expected = found_byte_by_byte(chunk.data(), byte);
            for (const auto& form : forms) {
                std::string to(chunk_size + 2, '#');
                ASSERT_EQ(form.run(to.data() + 1, chunk.data(), byte), expected) << form.name << ", byte " << int{byte};
                ASSERT_EQ(to, "#" + chunk + "#") << form.name;
            }
        }
    }
}

template <std::size_t span>
void expect_span_copied_alone()
{
    std::string from(span + 16, '\0');
    for (std::size_t i = 0; i < from.size(); ++i)
        from[i] = static_cast<char>('a' + i % 26);
    std::string to(span + 2, '#');
    copy_span<span>(to.data() + 1, from.data());
    EXPECT_EQ(to, "#" + from.substr(0, span) + "#") << span << " bytes";
}

TEST(CopySpan, CopiesItsSpanAloneWhole)
{
    expect_span_copied_alone<16>();
    expect_span_copied_alone<64>();
    expect_span_copied_alone<128>();
    expect_span_copied_alone<256>();
}

} // namespace
} // namespace todo
