// csvlist: prints a 1.5 CSV item file in expanded form.

#include <cstdlib>

#include "common/dos_text.hpp"
#include "common/files.hpp"
#include "common/messages.hpp"
#include "common/system.hpp"
#include "csvlist/listing.hpp"

namespace {

// Every message, with the name of the file, or of the program, between its
// parts where it has one.
constexpr todo::message usage_message = {"usage: ", " <csv file>\n"};
constexpr todo::message cannot_open = {"cannot open ", "\n"};
constexpr todo::message cannot_read = {"cannot read ", "\n"};
constexpr todo::message cannot_list_into_itself = {"cannot list ", ": it is standard output\n"};
constexpr todo::message out_of_memory = {"cannot list ", ": out of memory\n"};
constexpr todo::message cannot_write_output = {"cannot write standard output\n"};

constexpr const char* default_program_name = "csvlist";

// Linux hands a program started with no arguments at all an empty argument
// 0, so an empty name counts as none.
const char* program_name(int argc, char* argv[])
{
    if (argc > 0 && argv[0][0] != '\0')
        return argv[0];
    return default_program_name;
}

// Listing a file into itself would read the listing back and never end;
// where the system cannot tell what the output is, nothing is risked.
void check_not_standard_output(const todo::descriptor& file, const char* name)
{
    const auto input = todo::sys::identity_of(file.get());
    if (!input)
        todo::fail(cannot_open, name);
    const auto output = todo::sys::identity_of(todo::sys::standard_output);
    if (!output)
        todo::fail(cannot_write_output);
    if (todo::sys::same_storage(*input, *output))
        todo::fail(cannot_list_into_itself, name);
}

} // namespace

int main(int argc, char* argv[])
{
    const auto streams = todo::sys::prepare_process();
    if (argc != 2)
        todo::fail(usage_message, program_name(argc, argv));
    // A standard output that is not there would go to the file opened.
    if (!streams.has_output)
        todo::fail(cannot_write_output);
    const char* name = argv[1];

    todo::descriptor file(todo::sys::open_for_reading(name));
    if (!file)
        todo::fail(cannot_open, name);
    check_not_standard_output(file, name);
    todo::text_reader in(file.get());
    todo::text_writer out(todo::sys::standard_output);
    if (!in.has_memory() || !out.has_memory())
        todo::fail(out_of_memory, name);

    const auto end = todo::list_text(in, out);

    file.reset();
    const bool closed = todo::close_standard_output(out.wrote_anything());
    const bool written = !out.failed() && closed;
    // Each message ends its line, so a listing cut short by a shortage is
    // told so, and also as lost where it was not written.
    if (end == todo::run_end::out_of_memory)
        todo::tell(out_of_memory, name);
    todo::fail_where_lost(written, cannot_write_output, end == todo::run_end::read_failed, cannot_read, name);
    return end == todo::run_end::out_of_memory ? EXIT_FAILURE : EXIT_SUCCESS;
}
