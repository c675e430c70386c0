// Label reading from a real file against the plain model of the label.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fuzz_support.hpp"
#include "lbllist/label.hpp"
#include "models.hpp"

using namespace todo;
using namespace todo::fuzz;

namespace {

const std::string& scratch_file()
{
    static const std::string name = (std::filesystem::temp_directory_path() /
                                     ("fuzz-label-" + std::to_string(::getpid()))).string();
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string_view data = as_text(bytes, size);
    {
        std::ofstream file(scratch_file(), std::ios::binary | std::ios::trunc);
        file.write(data.data(), static_cast<std::streamsize>(data.size()));
        require(static_cast<bool>(file), "the scratch file is written");
    }
    label_field field;
    field.fill('x');
    const std::string_view label = read_label(scratch_file().c_str(), field);
    require(label == model::label(data), "the label is the field up to its first NUL");
    // The same bytes as the field of a file, after the 120 bytes before it.
    require(label_in_field(data) == model::label(std::string(120, ' ') + std::string(data)), "label of a field");
    std::filesystem::remove(scratch_file());
    return 0;
}
