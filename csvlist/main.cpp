// csvlist: prints a 1.5 CSV item file in expanded form.

#include <array>
#include <cstdlib>
#include <string_view>

#include "common/dos_text.hpp"
#include "common/files.hpp"
#include "common/system.hpp"
#include "csvlist/listing.hpp"

namespace {

constexpr std::string_view default_program_name = "csvlist";

// Each message is written in its parts, taking no memory, so that a
// shortage of it can be reported too.
using message = std::array<std::string_view, 3>;

message usage_message(std::string_view program)
{
    return {"usage: ", program, " <csv file>\n"};
}
message cannot_open(std::string_view name)
{
    return {"cannot open ", name, "\n"};
}
message cannot_read(std::string_view name)
{
    return {"cannot read ", name, "\n"};
}
message cannot_list_into_itself(std::string_view name)
{
    return {"cannot list ", name, ": it is standard output\n"};
}
message out_of_memory(std::string_view name)
{
    return {"cannot list ", name, ": out of memory\n"};
}
constexpr message cannot_write_output = {"cannot write standard output\n"};

// Linux hands a program started with no arguments at all an empty argument
// 0, so an empty name counts as none.
std::string_view program_name(int argc, char* argv[])
{
    if (argc > 0 && argv[0][0] != '\0')
        return argv[0];
    return default_program_name;
}

void report(const message& parts)
{
    for (const auto part : parts)
        todo::write_dos_text(todo::sys::standard_error, part);
}

[[noreturn]] void fail(const message& parts)
{
    report(parts);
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
    const auto streams = todo::sys::prepare_process();
    if (argc != 2)
        fail(usage_message(program_name(argc, argv)));
    // A standard output that is not there would go to the file opened.
    if (!streams.has_output)
        fail(cannot_write_output);
    const char* name = argv[1];
    todo::descriptor file(todo::sys::open_for_reading(name));
    if (!file)
        fail(cannot_open(name));
    check_not_standard_output(file, name);
    todo::text_reader in(file.get());
    todo::text_writer out(todo::sys::standard_output);
    if (!in.has_memory() || !out.has_memory())
        fail(out_of_memory(name));

    const auto end = todo::list_text(in, out);
    file.reset();

    const bool closed = todo::close_standard_output(out.wrote_anything());
    const bool written = !out.failed() && closed;
    // Output lost matters most: a read error is told only where all that
    // was listed was written.
    if (in.failed() && written)
        report(cannot_read(name));
    if (end == todo::run_end::out_of_memory)
        report(out_of_memory(name));
    if (!written)
        report(cannot_write_output);
    return in.failed() || end == todo::run_end::out_of_memory || !written ? EXIT_FAILURE : EXIT_SUCCESS;
}
