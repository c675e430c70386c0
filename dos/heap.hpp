#pragma once
// The heap of a DOS program: the memory between the program's data and
// its stack, in one range, handed out in blocks, first fit.  A block that
// grows takes the free blocks after it where they are enough, so that a
// block at the top of the heap grows in place; otherwise it moves.  Plain
// code over plain memory, so that it is tested on any system.

#include <cstddef>

namespace todo::dos {

class heap {
public:
    // A heap with no memory, until reset() gives it some.
    constexpr heap() = default;
    heap(void* begin, void* end) { reset(begin, end); }
    heap(const heap&) = delete;
    heap& operator=(const heap&) = delete;

    // Forgets every block and takes [begin, end) as the free memory.
    void reset(void* begin, void* end);

    // Null when no free block is large enough.
    void* allocate(std::size_t size);
    // Keeps what `block` holds, up to the new size; null, with `block` as
    // it was, when memory is short.  A null `block` is allocated.
    void* reallocate(void* block, std::size_t size);
    void release(void* block);

    // The largest block that allocate() could give now.
    std::size_t largest_free() const;
    // How far into the range blocks have reached at most.
    std::size_t peak() const { return peak_; }
    // The bytes of the range, as far as blocks can reach.
    std::size_t size() const
    {
        return static_cast<std::size_t>(reinterpret_cast<const char*>(end_) - reinterpret_cast<const char*>(begin_));
    }

private:
    struct header {
        std::size_t size; // of the whole block, this header included
        std::size_t used;
    };
    static constexpr std::size_t alignment = sizeof(header);
    static constexpr std::size_t smallest_block = 2 * sizeof(header);

    header* first() const { return begin_; }
    header* after(header* block) const;
    header* header_of(void* data) const;
    static std::size_t block_size_for(std::size_t size);
    void take_free_blocks_after(header* block);
    void split(header* block, std::size_t size);
    void mark_used(header* block);

    header* begin_ = nullptr;
    header* end_ = nullptr;
    std::size_t peak_ = 0;
};

} // namespace todo::dos
