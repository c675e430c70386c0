#include "common/dos_text.hpp"

#include <algorithm>
#include <utility>

#include "common/system.hpp"

namespace todo {

text_reader::text_reader(int fd, std::size_t block_size) : fd_(fd), block_size_(std::max<std::size_t>(block_size, 1))
{
    try_make_room(0);
}

text_reader::text_reader(std::string_view data, std::size_t block_size)
    : memory_(data), block_size_(std::max<std::size_t>(block_size, 1))
{
    try_make_room(0);
}

// Room for a block after `kept` bytes, and for its masks.  The first block
// leaves a chunk for the head of a line kept, which is mostly shorter.  The
// block grows by half at least, in place where the system can, and by no
// more than it needs where memory is short: a line kept across many blocks
// is then held once and copied a few times, not once a block.
bool text_reader::try_make_room(std::size_t kept)
{
    const std::size_t needed = front_padding + kept + block_size_ + chunk_size;
    if (block_.size() < needed) {
        const bool first = block_.size() == 0;
        const std::size_t size = block_.size();
        if (!block_.try_grow(needed, first ? needed + chunk_size : size + size / 2))
            return false;
        // The byte before a line that starts the block is looked at for a
        // CR, so the padding there must hold none.
        if (first)
            std::memset(block_.data(), 0, front_padding);
    }
    // A scan starts at the last kept byte and takes in a block; two zero
    // masks follow the data's, for next_line_feed to look at.
    const std::size_t masks = (block_size_ + 1) / chunk_size + 3;
    return line_feed_masks_.size() >= masks || line_feed_masks_.try_resize(masks);
}

bool text_reader::has_memory() const
{
    return block_.size() > 0 && line_feed_masks_.size() > 0;
}

bool text_reader::may_wait() const
{
    const auto identity = fd_ >= 0 ? sys::identity_of(fd_) : std::nullopt;
    return identity && identity->kind != sys::file_kind::regular;
}

std::size_t text_reader::read_into(char* data)
{
    if (fd_ < 0) {
        const std::size_t size = std::min(block_size_, memory_.size());
        std::memcpy(data, memory_.data(), size);
        memory_.remove_prefix(size);
        return size;
    }
    const auto size = sys::read_some(fd_, data, block_size_);
    if (size < 0) {
        failed_ = true;
        return 0;
    }
    return static_cast<std::size_t>(size);
}

bool text_reader::fill(std::size_t keep_from)
{
    const std::size_t kept = end_ - keep_from;
    if (keep_from > 0)
        std::memmove(data(), data() + keep_from, kept);
    end_ = kept;
    chunk_ = kept;
    line_feeds_ = 0;
    if (data_ended_ || out_of_memory_)
        return false;
    if (!try_make_room(kept)) {
        out_of_memory_ = true;
        return false;
    }
    const std::size_t size = read_into(data() + kept);
    if (size == 0) {
        data_ended_ = true;
        return false;
    }
    end_ = kept + size;
    // The last kept byte may be a CR whose line feed has just come.
    scan_from_ = kept > 0 ? kept - 1 : 0;
    scan();
    return true;
}

// Masks the line feeds of the block from scan_from_ on, after cutting it
// at its first 0x1A and, where it holds a CR that is not right before a
// line feed, dropping every CR from it (dropping one that is changes no
// line's text, so a lone CR costs one more pass over the block).
void text_reader::scan()
{
    char* const from = data() + scan_from_;
    if (const void* found = std::memchr(from, '\x1a', end_ - scan_from_); found != nullptr) {
        end_ = static_cast<std::size_t>(static_cast<const char*>(found) - data());
        data_ended_ = true;
    }
    std::memset(data() + end_, 0, chunk_size);
    if (mask_line_feeds(from, end_ - scan_from_, line_feed_masks_.data())) {
        end_ = scan_from_ + drop_every('\r', from, end_ - scan_from_);
        std::memset(data() + end_, 0, chunk_size);
        mask_line_feeds(from, end_ - scan_from_, line_feed_masks_.data());
    }
    const std::size_t data_chunks = (end_ - scan_from_ + chunk_size - 1) / chunk_size;
    line_feed_masks_[data_chunks] = 0;
    line_feed_masks_[data_chunks + 1] = 0;
    chunk_ = scan_from_;
    // Cutting and dropping may have left nothing to scan.
    line_feeds_ = end_ > scan_from_ ? line_feed_masks_[0] : 0;
}

text_writer::text_writer(int fd, std::size_t block_size) : fd_(fd), block_size_(std::max<std::size_t>(block_size, 1))
{
    buffer_.try_resize(block_size_);
}

text_writer::text_writer(byte_sink sink, std::size_t block_size)
    : sink_(sink), block_size_(std::max<std::size_t>(block_size, 1))
{
    buffer_.try_resize(block_size_);
}

bool text_writer::has_memory() const
{
    return buffer_.size() > 0;
}

bool text_writer::reserve(std::size_t size)
{
    reserved_ = std::max(reserved_, size);
    if (buffer_.size() < reserved_ && !buffer_.try_resize(reserved_)) {
        flush();
        run_short(0);
    }
    return !out_of_memory_;
}

namespace {

// How DOS text is written: `write` is given the runs of `text` between its
// line feeds, and a CR LF for each line feed.  False once `write` fails.
template <typename Write>
bool write_as_dos_text(std::string_view text, Write write)
{
    while (!text.empty()) {
        const char* const lf = static_cast<const char*>(std::memchr(text.data(), '\n', text.size()));
        if (lf == nullptr)
            return write(text);
        const auto before = static_cast<std::size_t>(lf - text.data());
        if (!write(std::string_view(text.data(), before)) || !write(dos_line_end))
            return false;
        text.remove_prefix(before + 1);
    }
    return true;
}

} // namespace

void text_writer::put(std::string_view text)
{
    write_as_dos_text(text, [this](std::string_view run) {
        put_long(run);
        return true;
    });
}

void text_writer::put_long(std::string_view text)
{
    while (!text.empty()) {
        if (used_ == buffer_.size())
            make_room(1);
        const std::size_t part = std::min(text.size(), buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, text.data(), part);
        used_ += part;
        text.remove_prefix(part);
    }
}

void text_writer::write_out(const char* data, std::size_t size)
{
    if (dropping() || size == 0)
        return;
    if (sink_.write != nullptr) {
        failed_ = !sink_.write(sink_.context, data, size);
    } else {
        wrote_anything_ = true;
        failed_ = !sys::write_all(fd_, data, size);
    }
}

bool text_writer::flush()
{
    char* const bytes = buffer_.data();
    if (held_from_ == not_held) {
        write_out(bytes, used_);
        used_ = 0;
    } else if (held_from_ > 0) {
        write_out(bytes, held_from_);
        used_ -= held_from_;
        std::memmove(bytes, bytes + held_from_, used_);
        held_from_ = 0;
    }
    return !failed_;
}

// Writes out what is not held.  Held output that fills the buffer is set
// aside, so that a record held for a dash flag costs one copy of its
// size, however long its texts are.
void text_writer::make_room(std::size_t size)
{
    flush();
    // Output after a failure is dropped, so its room can be used again.
    if (dropping())
        used_ = 0;
    if (buffer_.size() - used_ >= size)
        return;
    if (held_from_ != not_held && used_ > 0 && !set_held_output_aside())
        return run_short(size);
    if (buffer_.size() - used_ < size && !buffer_.try_resize(std::max({block_size_, reserved_, used_ + size})))
        run_short(size);
}

// Moves what the buffer holds, all of it held, to the end of what was set
// aside before.  The memory for it grows by half at least, in place where
// the system can, and by no more than it needs where memory is short.
bool text_writer::set_held_output_aside()
{
    const std::size_t needed = set_aside_ + used_;
    if (!held_.try_grow(needed, held_.size() + held_.size() / 2))
        return false;
    std::memcpy(held_.data() + set_aside_, buffer_.data(), used_);
    set_aside_ = needed;
    used_ = 0;
    return true;
}

// A shortage is latched as a failed write is: what is held is given back
// and from here on all output is dropped.  What was not held has been
// written out.  The buffer stays, as the room of later claims, and grows
// for this one where it can.
void text_writer::run_short(std::size_t size)
{
    out_of_memory_ = !failed_;
    held_.clear();
    set_aside_ = 0;
    if (held_from_ != not_held)
        held_from_ = 0;
    used_ = 0;
    if (buffer_.size() < size)
        buffer_.try_resize(size);
}

void text_writer::write_set_aside()
{
    write_out(held_.data(), set_aside_);
    held_.clear();
    set_aside_ = 0;
    write_out(buffer_.data(), used_);
    used_ = 0;
}

void text_writer::drop_held()
{
    used_ = set_aside_ == 0 ? held_from_ : 0;
    held_.clear();
    set_aside_ = 0;
    held_from_ = not_held;
}

bool write_dos_text(int fd, std::string_view text)
{
    return write_as_dos_text(text, [fd](std::string_view run) { return sys::write_all(fd, run.data(), run.size()); });
}

} // namespace todo
