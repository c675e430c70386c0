#include "common/dos_text.hpp"

#include <algorithm>

#include "common/byte_scan.hpp"
#include "common/system.hpp"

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

text_reader::text_reader(int fd, std::size_t block_size)
    : fd_(fd), block_size_(std::max<std::size_t>(block_size, 1)), block_(block_size_ + chunk_size)
{
}

text_reader::text_reader(std::string_view data, std::size_t block_size)
    : memory_(data), block_size_(std::max<std::size_t>(block_size, 1)), block_(block_size_ + chunk_size)
{
}

void text_reader::flush_before_waiting(text_writer& out)
{
    const auto identity = fd_ >= 0 ? sys::identity_of(fd_) : std::nullopt;
    if (identity && identity->kind != sys::file_kind::regular)
        flush_before_read_ = &out;
}

std::size_t text_reader::read_block()
{
    if (fd_ < 0) {
        const std::size_t size = std::min(block_size_, memory_.size());
        std::memcpy(block_.data(), memory_.data(), size);
        memory_.remove_prefix(size);
        return size;
    }
    if (flush_before_read_ != nullptr)
        flush_before_read_->flush();
    const auto size = sys::read_some(fd_, block_.data(), block_size_);
    if (size < 0) {
        failed_ = true;
        return 0;
    }
    return static_cast<std::size_t>(size);
}

// Brings in the next block, cut at the first 0x1A.  Its CRs are dropped,
// except where every CR of the block stands right before a line feed (the
// common CR LF file): read_line then drops each as it finds the line.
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
    end_ = every_cr_before_lf(block_.data(), size) ? size : drop_carriage_returns(block_.data(), size);
    chunk_ = 0;
    lf_bits_ = line_feed_mask(block_.data()) & first_bits(end_);
    return end_ > 0 || !data_ended_;
}

// The part of a line that lies in one block; where it ends the line, a CR
// before its line feed is dropped.
void text_reader::append_to_carry(const char* start, std::size_t length)
{
    carry_.append(start, length);
    const std::size_t size = carry_.size();
    if (size >= 2 && carry_[size - 1] == '\n' && carry_[size - 2] == carriage_return)
        carry_.erase(size - 2, 1);
}

bool text_reader::read_line_across_blocks(std::string_view& line)
{
    for (;;) {
        append_to_carry(block_.data() + begin_, end_ - begin_);
        begin_ = end_;
        if (!fill())
            break;
        std::size_t lf = 0;
        if (next_line_feed(lf)) {
            append_to_carry(block_.data(), lf + 1);
            begin_ = lf + 1;
            line = carry_;
            return true;
        }
    }
    if (failed_ || carry_.empty())
        return false;
    line = carry_;
    return true;
}

text_writer::text_writer(int fd, std::size_t block_size) : fd_(fd), buffer_(std::max<std::size_t>(block_size, 1))
{
}

text_writer::text_writer(std::string& memory, std::size_t block_size)
    : memory_(&memory), buffer_(std::max<std::size_t>(block_size, 1))
{
}

void text_writer::put(std::string_view text)
{
    while (!text.empty()) {
        const auto* lf = static_cast<const char*>(std::memchr(text.data(), '\n', text.size()));
        if (lf == nullptr) {
            put_plain(text);
            return;
        }
        const auto before = static_cast<std::size_t>(lf - text.data());
        put_plain(text.substr(0, before));
        put_plain("\r\n");
        text.remove_prefix(before + 1);
    }
}

// Writes out what is buffered; a piece larger than the whole buffer grows
// it, so memory follows the longest line, never the file.
void text_writer::make_room(std::size_t size)
{
    flush();
    if (buffer_.size() < size)
        buffer_.resize(size);
}

bool text_writer::flush()
{
    if (!failed_ && used_ > 0) {
        if (memory_ != nullptr) {
            memory_->append(buffer_.data(), used_);
        } else {
            wrote_anything_ = true;
            failed_ = !sys::write_all(fd_, buffer_.data(), used_);
        }
    }
    used_ = 0;
    return !failed_;
}

bool write_dos_text(int fd, std::string_view text)
{
    std::string encoded;
    append_dos_text(encoded, text);
    return sys::write_all(fd, encoded.data(), encoded.size());
}

} // namespace todo
