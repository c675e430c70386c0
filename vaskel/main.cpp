// vaskel: converts a 1.4 to-do text file into a 1.5 CSV item file.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/dos_text.hpp"
#include "common/files.hpp"
#include "items/conversion.hpp"

namespace {

constexpr std::string_view usage_message =
    "vaskel: convert todo txt 1.4->1.5\n"
    "usage: ombrix <old.txt> <new.csv>\n";
constexpr std::string_view cannot_open_old = "Can't open oldfile";
constexpr std::string_view cannot_open_new = "Can't open newfile";
constexpr std::string_view same_file_as_old = "Can't open newfile: same file as oldfile";
constexpr std::string_view cannot_read_old = "Can't read oldfile";
constexpr std::string_view cannot_write_new = "Can't write newfile";

[[noreturn]] void fatal(std::string_view message)
{
    todo::write_dos_text(stderr, message);
    std::exit(EXIT_FAILURE);
}

// Creating the new file would empty the old one before it is read.
bool same_file(const char* old_name, const char* new_name)
{
    std::error_code error;
    return std::filesystem::equivalent(old_name, new_name, error);
}

void convert(const char* old_name, const char* new_name)
{
    todo::file_handle old_file(std::fopen(old_name, "rb"));
    if (!old_file)
        fatal(cannot_open_old);
    if (same_file(old_name, new_name))
        fatal(same_file_as_old);
    todo::file_handle new_file(std::fopen(new_name, "wb"));
    if (!new_file)
        fatal(cannot_open_new);

    todo::text_reader in(old_file.get());
    todo::text_writer out(new_file.get());
    todo::conversion state;
    std::string_view line;
    while (in.read_line(line)) {
        todo::convert_line(state, line, out);
        if (out.failed())
            fatal(cannot_write_new);
    }
    if (in.failed()) {
        out.flush();
        todo::close_output(new_file);
        fatal(cannot_read_old);
    }
    todo::finish_conversion(state, out);

    const bool written = out.flush();
    old_file.reset();
    if (!todo::close_output(new_file) || !written)
        fatal(cannot_write_new);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3)
        fatal(usage_message);
    convert(argv[1], argv[2]);
    return EXIT_SUCCESS;
}
