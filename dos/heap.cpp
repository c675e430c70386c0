/*
 * Keeps blocks back to back from begin_ to end_, each led by a header whose size leads to the
 * next. There is no list of free blocks, and a block merges only with free ones after it.
 * Allocation therefore merges as it walks, which also joins a released block to a free one before
 * it.
 */
#include "dos/heap.hpp"

#include <cstdint>
#include <cstring>

namespace todo::dos {
namespace {

std::uintptr_t address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

} // namespace

void heap::reset(void* begin, void* end)
{
    // A range too small for one block leaves both ends null, so that walks stop at once and
    // allocate() gives null.
    begin_ = nullptr;
    end_ = nullptr;
    peak_ = 0;
    const std::uintptr_t from = (address(begin) + alignment - 1) / alignment * alignment;
    const std::uintptr_t to = address(end) / alignment * alignment;
    if (to <= from || to - from < smallest_block)
        return;
    begin_ = reinterpret_cast<header*>(from);
    end_ = reinterpret_cast<header*>(to);
    *begin_ = {to - from, 0};
}

heap::header* heap::after(header* block) const
{
    return reinterpret_cast<header*>(reinterpret_cast<char*>(block) + block->size);
}

heap::header* heap::header_of(void* data) const
{
    return static_cast<header*>(data) - 1;
}

// Zero when no block could hold `size` bytes.
std::size_t heap::block_size_for(std::size_t size)
{
    // Larger sizes could wrap round in the sum below and come out as small blocks.
    const std::size_t most = ~std::size_t{0} - 2 * alignment;
    if (size > most)
        return 0;
    // With an 8-byte header, 13 bytes take a block of 24, and 0 bytes one of 16.
    const std::size_t whole = (size + sizeof(header) + alignment - 1) / alignment * alignment;
    return whole < smallest_block ? smallest_block : whole;
}

void heap::take_free_blocks_after(header* block)
{
    for (header* next = after(block); next != end_ && next->used == 0; next = after(block))
        block->size += next->size;
}

// Leaves `block` `size` bytes long, where what is left is a block of its
// own, which becomes free.
void heap::split(header* block, std::size_t size)
{
    // `block` must be at least `size` long, or the subtraction wraps. A rest too small for a block
    // stays in this one.
    if (block->size - size < smallest_block)
        return;
    header* const rest = reinterpret_cast<header*>(reinterpret_cast<char*>(block) + size);
    *rest = {block->size - size, 0};
    block->size = size;
    take_free_blocks_after(rest);
}

void heap::mark_used(header* block)
{
    block->used = 1;
    const std::size_t reach = address(after(block)) - address(begin_);
    if (reach > peak_)
        peak_ = reach;
}

void* heap::allocate(std::size_t size)
{
    const std::size_t needed = block_size_for(size);
    if (needed == 0 || begin_ == nullptr)
        return nullptr;
    for (header* block = first(); block != end_; block = after(block)) {
        if (block->used != 0)
            continue;
        take_free_blocks_after(block);
        if (block->size >= needed) {
            split(block, needed);
            mark_used(block);
            return block + 1;
        }
    }
    return nullptr;
}

void* heap::reallocate(void* data, std::size_t size)
{
    if (data == nullptr)
        return allocate(size);
    const std::size_t needed = block_size_for(size);
    if (needed == 0)
        return nullptr;
    header* const block = header_of(data);
    std::size_t reachable = block->size;
    // Only measured, not merged, so that `block` keeps its size if the run is too short and the
    // data must move.
    for (header* next = after(block); next != end_ && next->used == 0 && reachable < needed; next = after(next))
        reachable += next->size;
    if (reachable >= needed) {
        take_free_blocks_after(block);
        split(block, needed);
        mark_used(block);
        return data;
    }
    // The old block is still in use here, so the new one cannot overlap it; being larger, it holds
    // all the old bytes.
    void* const moved = allocate(size);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, data, block->size - sizeof(header));
    release(data);
    return moved;
}

void heap::release(void* data)
{
    if (data == nullptr)
        return;
    header* const block = header_of(data);
    block->used = 0;
    take_free_blocks_after(block);
}

std::size_t heap::largest_free() const
{
    std::size_t largest = 0;
    std::size_t run = 0;
    for (header* block = first(); block != end_; block = after(block)) {
        // Adjacent free blocks count as one, since allocate() would merge them.
        run = block->used != 0 ? 0 : run + block->size;
        if (run > largest)
            largest = run;
    }
    return largest > sizeof(header) ? largest - sizeof(header) : 0;
}

} // namespace todo::dos
