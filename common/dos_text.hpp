#pragma once
// DOS text streams: reading drops every carriage return and stops at the
// first 0x1A; writing turns every line feed into CR LF and adds nothing.
// Both work on whole blocks and find the bytes they care about with memchr
// and whole-block scans.

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_scan.hpp"

namespace todo {

// About the size of the L2 cache; larger blocks measured slower.
inline constexpr std::size_t default_block_size = 128 * 1024;

// Appends `text` to `out` with each line feed written as CR LF.
void append_dos_text(std::string& out, std::string_view text);

class text_writer;

// Reads lines of any length from a file or from memory.  A line keeps its
// line feed; the last line of the data has none when the data ends without
// one.  The view handed out stays valid until the next call.  A file is
// read with what each call of the system gives, so a terminal or a pipe is
// worked on as its data comes and the first end of file ends the data.
class text_reader {
public:
    explicit text_reader(int fd, std::size_t block_size = default_block_size);
    explicit text_reader(std::string_view data, std::size_t block_size = default_block_size);
    text_reader(const text_reader&) = delete;
    text_reader& operator=(const text_reader&) = delete;

    // Where the input may keep a read waiting (anything but a regular
    // file), what `out` holds is written out before each read, so that
    // the output keeps pace with the input.
    void flush_before_waiting(text_writer& out);

    // False at the end of the data or after a read error; a line cut short
    // by a read error is dropped.
    bool read_line(std::string_view& line)
    {
        carry_.clear();
        std::size_t lf = 0;
        if (!next_line_feed(lf))
            return read_line_across_blocks(line);
        char* start = block_.data() + begin_;
        std::size_t length = lf + 1 - begin_;
        begin_ = lf + 1;
        // A block keeps its CRs only where each one stands right before a
        // line feed; such a CR is dropped by moving the line feed onto it.
        if (length > 1 && block_[lf - 1] == '\r') {
            block_[lf - 1] = '\n';
            --length;
        }
        line = std::string_view(start, length);
        return true;
    }
    bool failed() const { return failed_; }

private:
    static constexpr std::size_t chunk_size = 64;

    static std::uint64_t first_bits(std::size_t count)
    {
        return count >= chunk_size ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    }

    // Finds the next line feed of the block from the line feed bits of
    // 64-byte chunks, so that finding a line costs no call.
    bool next_line_feed(std::size_t& lf)
    {
        while (lf_bits_ == 0) {
            if (chunk_ + chunk_size >= end_)
                return false;
            chunk_ += chunk_size;
            lf_bits_ = line_feed_mask(block_.data() + chunk_) & first_bits(end_ - chunk_);
        }
        lf = chunk_ + static_cast<std::size_t>(std::countr_zero(lf_bits_));
        lf_bits_ &= lf_bits_ - 1;
        return true;
    }

    bool read_line_across_blocks(std::string_view& line);
    void append_to_carry(const char* start, std::size_t length);
    bool fill();
    std::size_t read_block();

    int fd_ = -1;
    text_writer* flush_before_read_ = nullptr;
    std::string_view memory_;
    std::size_t block_size_;
    std::vector<char> block_; // block_size_ bytes and one chunk of padding for the scans
    std::size_t begin_ = 0;   // where the next line starts
    std::size_t end_ = 0;     // end of the data in the block
    std::size_t chunk_ = 0;   // the chunk that lf_bits_ describes
    std::uint64_t lf_bits_ = 0;
    std::string carry_;
    bool data_ended_ = false;
    bool failed_ = false;
};

// Buffers DOS text and writes it out in blocks, to a file or to memory.
// The first failed write is latched: later output is dropped and failed()
// stays true, so a caller can check once at the end.
class text_writer {
public:
    explicit text_writer(int fd, std::size_t block_size = default_block_size);
    explicit text_writer(std::string& memory, std::size_t block_size = default_block_size);
    text_writer(const text_writer&) = delete;
    text_writer& operator=(const text_writer&) = delete;

    // Any text, each line feed written as CR LF.
    void put(std::string_view text);
    void put(char c)
    {
        if (c == '\n') {
            put_plain("\r\n");
        } else {
            *claim(1) = c;
            ++used_;
        }
    }
    // Text that holds no line feed, copied as it stands.
    void put_plain(std::string_view text)
    {
        std::memcpy(claim(text.size()), text.data(), text.size());
        used_ += text.size();
    }
    // A line as read: its only line feed, if any, is its last byte.
    void put_line(std::string_view line)
    {
        if (!line.empty() && line.back() == '\n') {
            line.remove_suffix(1);
            char* out = claim(line.size() + 2);
            std::memcpy(out, line.data(), line.size());
            std::memcpy(out + line.size(), "\r\n", 2);
            used_ += line.size() + 2;
        } else {
            put_plain(line);
        }
    }
    void put_number(int value)
    {
        char* out = claim(max_number_length);
        commit(std::to_chars(out, out + max_number_length, value).ptr);
    }

    // Room for `size` bytes that hold no line feed, to be written straight
    // into the buffer and then handed back with commit().
    char* claim(std::size_t size)
    {
        if (buffer_.size() - used_ < size)
            make_room(size);
        return buffer_.data() + used_;
    }
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }

    static constexpr std::size_t max_number_length = 11;

    // Hands the buffered text on; false once any write has failed.
    bool flush();
    bool failed() const { return failed_; }
    // True once any byte has been handed to the file.
    bool wrote_anything() const { return wrote_anything_; }

private:
    void make_room(std::size_t size);

    int fd_ = -1;
    std::string* memory_ = nullptr;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
    bool wrote_anything_ = false;
};

// How a run from a reader to a writer ended.
enum class run_end { complete, read_failed, write_failed };

// Writes `text` to `fd` as DOS text at once; used for messages.
bool write_dos_text(int fd, std::string_view text);

} // namespace todo
