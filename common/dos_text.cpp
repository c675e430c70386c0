#include "common/dos_text.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace todo {
namespace {

constexpr char carriage_return = '\r';
constexpr char end_of_data = '\x1a';

// Removes every CR from [data, data + size) in place; returns the new size.
std::size_t drop_carriage_returns(char* data, std::size_t size)
{
    char* const end = data + size;
    auto* out = static_cast<char*>(std::memchr(data, carriage_return, size));
    if (out == nullptr)
        return size;
    const char* in = out + 1;
    while (in < end) {
        const auto* cr = static_cast<const char*>(std::memchr(in, carriage_return, static_cast<std::size_t>(end - in)));
        const char* stop = cr != nullptr ? cr : end;
        std::memmove(out, in, static_cast<std::size_t>(stop - in));
        out += stop - in;
        if (cr == nullptr)
            break;
        in = cr + 1;
    }
    return static_cast<std::size_t>(out - data);
}

} // namespace

void append_dos_text(std::string& out, std::string_view text)
{
    while (!text.empty()) {
        const auto* lf = static_cast<const char*>(std::memchr(text.data(), '\n', text.size()));
        if (lf == nullptr) {
            out.append(text);
            return;
        }
        const auto before = static_cast<std::size_t>(lf - text.data());
        out.append(text.data(), before);
        out.append("\r\n", 2);
        text.remove_prefix(before + 1);
    }
}

// The reader does its own buffering, so the stream's buffer is switched off;
// the reader must be made before anything else reads from the file.
text_reader::text_reader(std::FILE* file, std::size_t block_size)
    : file_(file), block_(std::max<std::size_t>(block_size, 1))
{
    std::setvbuf(file_, nullptr, _IONBF, 0);
}

text_reader::text_reader(std::string_view data, std::size_t block_size)
    : memory_(data), block_(std::max<std::size_t>(block_size, 1))
{
}

std::size_t text_reader::read_block()
{
    if (file_ == nullptr) {
        const std::size_t size = std::min(block_.size(), memory_.size());
        std::memcpy(block_.data(), memory_.data(), size);
        memory_.remove_prefix(size);
        return size;
    }
    const std::size_t size = std::fread(block_.data(), 1, block_.size(), file_);
    if (size < block_.size() && std::ferror(file_) != 0)
        failed_ = true;
    return size;
}

// Brings in the next block, cut at the first 0x1A and without its CRs.
// False when no more data comes.
bool text_reader::fill()
{
    if (data_ended_)
        return false;
    std::size_t size = read_block();
    if (size == 0 || failed_)
        data_ended_ = true;
    if (const void* eof = std::memchr(block_.data(), end_of_data, size)) {
        size = static_cast<std::size_t>(static_cast<const char*>(eof) - block_.data());
        data_ended_ = true;
    }
    begin_ = 0;
    end_ = drop_carriage_returns(block_.data(), size);
    return end_ > 0 || !data_ended_;
}

bool text_reader::read_line(std::string_view& line)
{
    carry_.clear();
    for (;;) {
        const char* start = block_.data() + begin_;
        const std::size_t available = end_ - begin_;
        if (const auto* lf = static_cast<const char*>(std::memchr(start, '\n', available))) {
            const auto length = static_cast<std::size_t>(lf - start) + 1;
            begin_ += length;
            if (carry_.empty()) {
                line = std::string_view(start, length);
            } else {
                carry_.append(start, length);
                line = carry_;
            }
            return true;
        }
        carry_.append(start, available);
        begin_ = end_;
        if (!fill())
            break;
    }
    if (failed_ || carry_.empty())
        return false;
    line = carry_;
    return true;
}

text_writer::text_writer(std::FILE* file, std::size_t block_size)
    : file_(file), block_size_(std::max<std::size_t>(block_size, 1))
{
    std::setvbuf(file_, nullptr, _IONBF, 0);
    buffer_.reserve(block_size_ * 2);
}

text_writer::text_writer(std::string& memory, std::size_t block_size)
    : memory_(&memory), block_size_(std::max<std::size_t>(block_size, 1))
{
    buffer_.reserve(block_size_ * 2);
}

void text_writer::put_number(int value)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    buffer_.append(digits, result.ptr);
    if (buffer_.size() >= block_size_)
        flush();
}

bool text_writer::flush()
{
    if (!failed_ && !buffer_.empty()) {
        if (memory_ != nullptr)
            memory_->append(buffer_);
        else if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
            failed_ = true;
    }
    buffer_.clear();
    return !failed_;
}

bool write_dos_text(std::FILE* file, std::string_view text)
{
    std::string encoded;
    append_dos_text(encoded, text);
    return std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size() && std::fflush(file) == 0;
}

} // namespace todo
