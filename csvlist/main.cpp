// csvlist: prints a 1.5 CSV item file in expanded form.

#include <cstdlib>
#include <string>
#include <string_view>

#include "common/dos_text.hpp"
#include "common/files.hpp"
#include "common/system.hpp"
#include "items/listing.hpp"

namespace {

constexpr std::string_view default_program_name = "csvlist";

std::string usage_message(std::string_view program)
{
    return "usage: " + std::string(program) + " <csv file>\n";
}
std::string cannot_open(std::string_view name)
{
    return "cannot open " + std::string(name) + "\n";
}
std::string cannot_read(std::string_view name)
{
    return "cannot read " + std::string(name) + "\n";
}
std::string cannot_list_into_itself(std::string_view name)
{
    return "cannot list " + std::string(name) + ": it is standard output\n";
}
constexpr std::string_view cannot_write_output = "cannot write standard output\n";

// Linux hands a program started with no arguments at all an empty argument
// 0, so an empty name counts as none.
std::string_view program_name(int argc, char* argv[])
{
    if (argc > 0 && argv[0][0] != '\0')
        return argv[0];
    return default_program_name;
}

[[noreturn]] void fail(std::string_view message)
{
    todo::write_dos_text(todo::sys::standard_error, message);
    std::exit(EXIT_FAILURE);
}

// Listing a file into itself would read the listing back and never end;
// where the system cannot tell what the output is, nothing is risked.
void check_not_standard_output(const todo::descriptor& file, const char* name)
{
    const auto input = todo::sys::identity_of(file.get());
    if (!input)
        fail(cannot_open(name));
    const auto output = todo::sys::identity_of(todo::sys::standard_output);
    if (!output)
        fail(cannot_write_output);
    if (todo::sys::same_storage(*input, *output))
        fail(cannot_list_into_itself(name));
}

} // namespace

int main(int argc, char* argv[])
{
    todo::sys::prepare_process();
    if (argc != 2)
        fail(usage_message(program_name(argc, argv)));
    const char* name = argv[1];
    todo::descriptor file(todo::sys::open_for_reading(name));
    if (!file)
        fail(cannot_open(name));
    check_not_standard_output(file, name);

    todo::text_reader in(file.get());
    todo::text_writer out(todo::sys::standard_output);
    const auto end = todo::list_text(in, out);
    file.reset();

    const bool closed = todo::close_standard_output(out.wrote_anything());
    const bool written = end != todo::run_end::write_failed && closed;
    if (in.failed())
        todo::write_dos_text(todo::sys::standard_error, cannot_read(name));
    if (!written)
        todo::write_dos_text(todo::sys::standard_error, cannot_write_output);
    return in.failed() || !written ? EXIT_FAILURE : EXIT_SUCCESS;
}
