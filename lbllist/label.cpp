#include "lbllist/label.hpp"

#include <array>
#include <cstdio>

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
    file_handle file(std::fopen(file_name, "rb"));
    if (!file || std::fseek(file.get(), label_offset, SEEK_SET) != 0)
        return;
    std::array<char, label_size> field{};
    const std::size_t size = std::fread(field.data(), 1, field.size(), file.get());
    label = label_in_field(std::string_view(field.data(), size));
}

} // namespace todo
