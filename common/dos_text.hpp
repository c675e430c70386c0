#pragma once
// DOS text streams: reading drops every carriage return and stops at the
// first 0x1A; writing turns every line feed into CR LF and adds nothing.
// The reader finds line feeds, CRs and 0x1A in one pass over each block as
// it comes in, and the programs work on their lines in place there.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

#include "common/byte_scan.hpp"
#include "common/dos_line_end.hpp"
#include "common/system.hpp"

namespace todo {

// Memory from the C heap, left unset.  A shortage gives a failed resize,
// which its owner latches, and a long block grows in place rather than
// being copied whole.
template <typename T>
class heap_array {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    T* data() const { return items_.get(); }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) const { return items_.get()[i]; }
    // Keeps what the array holds, up to the new size; false, with the array
    // unchanged, when the system has no memory to give.
    bool try_resize(std::size_t size)
    {
        T* const resized = static_cast<T*>(std::realloc(items_.get(), std::max<std::size_t>(size, 1) * sizeof(T)));
        if (resized == nullptr)
            return false;
        static_cast<void>(items_.release());
        items_.reset(resized);
        size_ = size;
        return true;
    }
    // Grows to hold at least `size`, to `generous` where the system has
    // the memory, else to `size` alone; false, with the array unchanged,
    // when it has not even that.
    bool try_grow(std::size_t size, std::size_t generous)
    {
        return size <= size_ || try_resize(std::max(size, generous)) || try_resize(size);
    }
    // Gives the memory back.
    void clear()
    {
        items_.reset();
        size_ = 0;
    }

private:
    struct give_back {
        void operator()(T* items) const { std::free(items); }
    };
    std::unique_ptr<T, give_back> items_;
    std::size_t size_ = 0;
};

// Reads DOS text from a file or from memory one block at a time.  A file
// is read with what each call of the system gives, so a terminal or a pipe
// is worked on as its data comes and the first end of file ends the data.
//
// Within a block, every CR stands right before a line feed or is the last
// byte of the block: the reader drops the others from the block (and cuts
// it at a 0x1A) when it brings the block in, so the text of a line is the
// bytes between its line feeds less a CR at the end (text_end).
class text_reader {
public:
    explicit text_reader(int fd, std::size_t block_size = sys::block_size);
    explicit text_reader(std::string_view data, std::size_t block_size = sys::block_size);
    text_reader(const text_reader&) = delete;
    text_reader& operator=(const text_reader&) = delete;

    // Whether the memory of the first block came, which the constructor
    // asks for.  Where memory runs short later, fill() fails and
    // out_of_memory() stays true.
    bool has_memory() const;
    bool out_of_memory() const { return out_of_memory_; }
    // The most that one fill() brings in.
    std::size_t block_size() const { return block_size_; }

    // Whether a read may keep waiting for the input's writer: for
    // anything but a regular file or memory.
    bool may_wait() const;

    // Brings in the next block.  The bytes from `keep_from` to the end of
    // the block, the start of a line that cannot be worked on yet, are kept
    // at the front of the new one.  False when no more data came: at the
    // end of the data, after a read error or when memory ran short, with
    // only the kept bytes left.
    bool fill(std::size_t keep_from);

    char* data() { return block_.data() + front_padding; }
    std::size_t end() const { return end_; }

    // Where the walk through the block's line feeds stands, as a value
    // that a loop keeps in its registers: take it with cursor(), step it
    // with next_line_feed(cursor, lf) and hand it back with set_cursor().
    struct line_feed_cursor {
        std::size_t chunk;        // where the chunk that line_feeds describes starts
        std::uint64_t line_feeds; // those of its line feeds not yet stepped past
    };
    line_feed_cursor cursor() const { return {chunk_, line_feeds_}; }
    void set_cursor(line_feed_cursor cursor)
    {
        chunk_ = cursor.chunk;
        line_feeds_ = cursor.line_feeds;
    }

    // The next line feed of the block, from the masks that fill() made of
    // it, so that finding a line costs no call.  False when the block has
    // no more.
    bool next_line_feed(line_feed_cursor& at, std::size_t& lf) const { return next_line_feed(at, lf, end_); }
    // The same, but the walk goes on to no chunk that starts at or past
    // `stop`, so that the line feed found stands before stop + line_feed_reach.
    static constexpr std::size_t line_feed_reach = chunk_size - 1;
    bool next_line_feed(line_feed_cursor& at, std::size_t& lf, std::size_t stop) const
    {
        while (at.line_feeds == 0) {
            if (at.chunk + chunk_size >= stop)
                return false;
            at.chunk += chunk_size;
            at.line_feeds = line_feed_masks_[(at.chunk - scan_from_) / chunk_size];
        }
        return take_line_feed(at, lf);
    }
    // The same for lines that mostly run over more than a chunk: which of
    // the next three chunks holds the next line feed is worked out without
    // a branch, so that the length of a line, which varies, costs no guess.
    // It costs more than next_line_feed where most chunks hold line feeds.
    bool next_long_line_feed(line_feed_cursor& at, std::size_t& lf) const
    {
        return next_long_line_feed(at, lf, end_);
    }
    // The same, but the walk goes on only from a chunk that ends before
    // `stop`, and by three chunks at most, so that the line feed found
    // stands before stop + long_line_feed_reach.
    static constexpr std::size_t long_line_feed_reach = 3 * chunk_size - 1;
    bool next_long_line_feed(line_feed_cursor& at, std::size_t& lf, std::size_t stop) const
    {
        while (at.line_feeds == 0) {
            if (at.chunk + chunk_size >= stop)
                return false;
            // The masks after the data's are zero.
            const std::uint64_t* const next = &line_feed_masks_[(at.chunk - scan_from_) / chunk_size + 1];
            const bool none_in_first = next[0] == 0;
            const bool none_in_second = none_in_first & (next[1] == 0);
            const std::size_t skipped = std::size_t{none_in_first} + std::size_t{none_in_second};
            at.chunk += chunk_size * (skipped + 1);
            at.line_feeds = next[skipped];
        }
        return take_line_feed(at, lf);
    }
    bool next_line_feed(std::size_t& lf)
    {
        line_feed_cursor at = cursor();
        const bool found = next_line_feed(at, lf);
        set_cursor(at);
        return found;
    }

    // Where the text of a line that runs to `stop` (its line feed, or the
    // end of the block) ends: a CR right before `stop` is dropped.  The byte
    // before a line's start is the line feed that ends the line before, or
    // the padding before the block, never a CR.
    static std::size_t text_end(const char* data, std::size_t stop)
    {
        return stop - (data[static_cast<std::ptrdiff_t>(stop) - 1] == '\r' ? 1 : 0);
    }
    std::size_t text_end(std::size_t stop) { return text_end(data(), stop); }
    // The text of the line, or the part of it, from `start` to `stop`.
    std::string_view text_between(std::size_t start, std::size_t stop)
    {
        return {data() + start, text_end(stop) - start};
    }

    bool failed() const { return failed_; }

private:
    static bool take_line_feed(line_feed_cursor& at, std::size_t& lf)
    {
        lf = at.chunk + lowest_bit(at.line_feeds);
        at.line_feeds &= at.line_feeds - 1;
        return true;
    }
    void scan();
    std::size_t read_into(char* data);
    bool try_make_room(std::size_t kept);

    // Zero bytes before the block, and one chunk after it for the scans
    // and copies.
    static constexpr std::size_t front_padding = 16;

    int fd_ = -1;
    std::string_view memory_;
    std::size_t block_size_;
    heap_array<char> block_;
    std::size_t end_ = 0;       // end of the data in the block
    std::size_t scan_from_ = 0; // where the chunks of line_feed_masks_ start
    heap_array<std::uint64_t> line_feed_masks_;
    std::size_t chunk_ = 0;     // the chunk that line_feeds_ describes
    std::uint64_t line_feeds_ = 0;
    bool data_ended_ = false;
    bool failed_ = false;
    bool out_of_memory_ = false;
};

// Where a writer's output goes when it is not a file: `write` is handed
// each run of bytes with `context`, and returns false when it fails.
struct byte_sink {
    bool (*write)(void* context, const char* data, std::size_t size);
    void* context;
};

// Buffers DOS text and writes it out in blocks, to a file or to a sink.
// The first failure is latched, a failed write or a shortage of memory:
// later output is dropped and failed() or out_of_memory() stays true, so
// a caller can check once at the end.
class text_writer {
public:
    // Writes nowhere until write_to() names the file.
    text_writer() : text_writer(-1) {}
    explicit text_writer(int fd, std::size_t block_size = sys::block_size);
    explicit text_writer(byte_sink sink, std::size_t block_size = sys::block_size);
    text_writer(const text_writer&) = delete;
    text_writer& operator=(const text_writer&) = delete;

    void write_to(int fd) { fd_ = fd; }
    // Whether the memory of the buffer came, which the constructor asks
    // for.  Where memory runs short later, out_of_memory() becomes true.
    bool has_memory() const;
    // Makes sure that a claim of up to `size` bytes never needs more
    // memory: after a shortage such a claim still gets its room, whose
    // output is dropped.  A larger claim may then get less than it asked,
    // so whoever makes one checks dropping() before writing past `size`.
    // False when the memory cannot be had.
    bool reserve(std::size_t size);

    // Any text, each line feed written as CR LF, copied in parts as the
    // buffer fills.
    void put(std::string_view text);
    void put(char c)
    {
        if (c == '\n') {
            put_plain(dos_line_end);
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

    // Text without line feeds that may be long, copied in parts as the
    // buffer fills, so that held output never needs room it does not fill.
    void put_long(std::string_view text);

    // What can be claimed without writing anything out.
    std::size_t room() const { return buffer_.size() - used_; }
    // Room for `size` bytes, to be written straight into the buffer (line
    // feeds as CR LF) and then handed back with commit().
    char* claim(std::size_t size)
    {
        if (buffer_.size() - used_ < size)
            make_room(size);
        return buffer_.data() + used_;
    }
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }

    // Output from here on is held back, however long it grows, until
    // release() lets it go or drop_held() takes it back; held_byte() can
    // still change it.  hold() leaves the buffer where it is.
    void hold() { held_from_ = used_; }
    // True when what was held had been set aside and is now written out,
    // so that the buffer has moved and room must be claimed again.
    bool release()
    {
        held_from_ = not_held;
        if (set_aside_ == 0)
            return false;
        write_set_aside();
        return true;
    }
    void drop_held();
    // The byte `offset` bytes after where hold() was called; the first
    // claim after hold() stays in one piece.
    char& held_byte(std::size_t offset)
    {
        return set_aside_ == 0 ? buffer_.data()[held_from_ + offset] : held_.data()[offset];
    }

    // Hands the buffered text on, but what is held; false once any write
    // has failed.
    bool flush();
    bool failed() const { return failed_; }
    bool out_of_memory() const { return out_of_memory_; }
    // True once either has happened, so that output is dropped.
    bool dropping() const { return failed_ || out_of_memory_; }
    // True once any byte has been handed to the file.
    bool wrote_anything() const { return wrote_anything_; }

private:
    static constexpr std::size_t not_held = ~std::size_t{0};

    void make_room(std::size_t size);
    bool set_held_output_aside();
    void run_short(std::size_t size);
    void write_out(const char* data, std::size_t size);
    void write_set_aside();

    int fd_ = -1;
    byte_sink sink_{nullptr, nullptr};
    std::size_t block_size_ = sys::block_size;
    std::size_t reserved_ = 0;
    // Bytes that are always written before they are read, so never
    // cleared: a claim for the worst case costs only what is written.
    heap_array<char> buffer_;
    std::size_t used_ = 0;
    std::size_t held_from_ = not_held;
    // Held output that outgrew the buffer, the first `set_aside_` bytes,
    // in order, before what the buffer holds.
    heap_array<char> held_;
    std::size_t set_aside_ = 0;
    bool failed_ = false;
    bool out_of_memory_ = false;
    bool wrote_anything_ = false;
};

// How a run from a reader to a writer ended.
enum class run_end { complete, read_failed, write_failed, out_of_memory };

// Writes `text` to `fd` as DOS text at once, without taking memory, so
// that a shortage of it can still be reported; used for messages.
bool write_dos_text(int fd, std::string_view text);

} // namespace todo
