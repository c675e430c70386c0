#include "lbllist/label.hpp"

#include <array>

#include "common/files.hpp"

namespace todo {

std::string_view label_in_field(std::string_view field)
{
    field = field.substr(0, label_size);
    return field.substr(0, field.find('\0'));
}

void read_label(const char* file_name, std::string& label)
{
    label.clear();
    descriptor file(sys::open_for_reading(file_name));
    if (!file || !sys::seek_to(file.get(), label_offset))
        return;
    std::array<char, label_size> field{};
    std::size_t size = 0;
    while (size < field.size()) {
        const auto got = sys::read_some(file.get(), field.data() + size, field.size() - size);
        if (got <= 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    label = label_in_field(std::string_view(field.data(), size));
}

} // namespace todo
