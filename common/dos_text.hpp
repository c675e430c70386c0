#pragma once
// DOS text streams: reading drops every carriage return and stops at the
// first 0x1A; writing turns every line feed into CR LF and adds nothing.
// Both work on whole blocks and find the bytes they care about with memchr.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace todo {

inline constexpr std::size_t default_block_size = 128 * 1024;

// Appends `text` to `out` with each line feed written as CR LF.
void append_dos_text(std::string& out, std::string_view text);

// Reads lines of any length from a file or from memory.  A line keeps its
// line feed; the last line of the data has none when the data ends without
// one.  The view handed out stays valid until the next call.
class text_reader {
public:
    explicit text_reader(std::FILE* file, std::size_t block_size = default_block_size);
    explicit text_reader(std::string_view data, std::size_t block_size = default_block_size);

    // False at the end of the data or after a read error; a line cut short
    // by a read error is dropped.
    bool read_line(std::string_view& line);
    bool failed() const { return failed_; }

private:
    bool fill();
    std::size_t read_block();

    std::FILE* file_ = nullptr;
    std::string_view memory_;
    std::vector<char> block_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::string carry_;
    bool data_ended_ = false;
    bool failed_ = false;
};

// Buffers DOS text and writes it out in blocks, to a file or to memory.
// The first failed write is latched: later output is dropped and failed()
// stays true, so a caller can check once at the end.
class text_writer {
public:
    explicit text_writer(std::FILE* file, std::size_t block_size = default_block_size);
    explicit text_writer(std::string& memory, std::size_t block_size = default_block_size);
    text_writer(const text_writer&) = delete;
    text_writer& operator=(const text_writer&) = delete;

    void put(std::string_view text)
    {
        append_dos_text(buffer_, text);
        if (buffer_.size() >= block_size_)
            flush();
    }
    void put(char c)
    {
        if (c == '\n')
            buffer_.append("\r\n", 2);
        else
            buffer_.push_back(c);
        if (buffer_.size() >= block_size_)
            flush();
    }
    void put_number(int value);

    // Hands the buffered text on; false once any write has failed.
    bool flush();
    bool failed() const { return failed_; }

private:
    std::FILE* file_ = nullptr;
    std::string* memory_ = nullptr;
    std::string buffer_;
    std::size_t block_size_;
    bool failed_ = false;
};

// Writes `text` to `file` as DOS text at once; used for messages.
bool write_dos_text(std::FILE* file, std::string_view text);

} // namespace todo
