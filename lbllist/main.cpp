// lbllist: prints the name and the label of each file named.

#include <cstdlib>
#include <string_view>

#include "common/argument_names.hpp"
#include "common/dos_text.hpp"
#include "common/files.hpp"
#include "common/messages.hpp"
#include "common/system.hpp"
#include "lbllist/label.hpp"

namespace {

// Every message, with the pattern between its parts where it has one.
constexpr todo::message cannot_write_output = {"cannot write standard output\n"};
constexpr todo::message out_of_memory = {"out of memory\n"};
constexpr todo::message cannot_list_every_match = {"cannot list every match of ", "\n"};

} // namespace

int main(int argc, char* argv[])
{
    const auto streams = todo::sys::prepare_process();
    // A standard output that is not there would go to the first file
    // opened, so the run ends before it.
    if (argc > 1 && !streams.has_output)
        todo::fail(cannot_write_output);
    todo::text_writer out(todo::sys::standard_output);
    // The writer's buffer is all the memory that a listing takes: every
    // put copies in parts, so it never grows, and a shortage comes before
    // the first name or not at all.
    if (argc > 1 && !out.has_memory())
        todo::fail(out_of_memory);

    todo::label_field field{};
    todo::sys::argument_names names(argc, argv);
    for (const char* name = names.next(); name != nullptr && !out.dropping(); name = names.next()) {
        const std::string_view label = todo::read_label(name, field);
        out.put(name);
        out.put("\t");
        out.put(label);
        out.put("\n");
    }

    const bool flushed = out.flush();
    const bool closed = todo::close_standard_output(out.wrote_anything());
    todo::fail_where_lost(flushed && closed, cannot_write_output, names.failed_search() != nullptr,
                          cannot_list_every_match, names.failed_search());
    return EXIT_SUCCESS;
}
