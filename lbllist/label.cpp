#include "lbllist/label.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/files.hpp"

namespace todo {
namespace {

// Reads until `field` is full or the data ends; false on a read error.
bool read_fully(int fd, char* field, std::size_t wanted, std::size_t& size)
{
    size = 0;
    while (size < wanted) {
        const auto got = sys::read_some(fd, field + size, wanted - size);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    return true;
}

// A pipe, FIFO or socket cannot seek, so the bytes before the field are
// read and dropped; a terminal is left alone, since reading it would wait
// for typing.  False when the data ends before the field or cannot be read.
bool move_to_field(int fd)
{
    const auto identity = sys::identity_of(fd);
    if (!identity)
        return false;
    if (!sys::is_stream(identity->kind))
        return sys::seek_to(fd, label_offset);
    std::array<char, label_offset> skipped{};
    std::size_t size = 0;
    return read_fully(fd, skipped.data(), skipped.size(), size) && size == skipped.size();
}

} // namespace

std::string_view label_in_field(std::string_view field)
{
    const std::size_t size = std::min(field.size(), label_size);
    if (size == 0)
        return {};
    const void* const nul = std::memchr(field.data(), '\0', size);
    return {field.data(), nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - field.data()) : size};
}

std::string_view read_label(const char* file_name, label_field& field)
{
    descriptor file(sys::open_for_reading_at_once(file_name));
    if (!file || !move_to_field(file.get()))
        return {};
    std::size_t size = 0;
    if (!read_fully(file.get(), field.data(), field.size(), size))
        return {};
    return label_in_field(std::string_view(field.data(), size));
}

} // namespace todo
