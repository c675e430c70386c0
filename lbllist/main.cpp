// lbllist: prints the name and the label of each file named.

#include <cstdlib>
#include <string_view>

#include "common/argument_names.hpp"
#include "common/dos_text.hpp"
#include "common/files.hpp"
#include "common/system.hpp"
#include "lbllist/label.hpp"

namespace {

constexpr std::string_view cannot_write_output = "cannot write standard output\n";
constexpr std::string_view out_of_memory = "out of memory\n";

void report(std::string_view message)
{
    todo::write_dos_text(todo::sys::standard_error, message);
}

} // namespace

int main(int argc, char* argv[])
{
    const auto streams = todo::sys::prepare_process();
    // A standard output that is not there would go to the first file
    // opened, so the run ends before it.
    if (argc > 1 && !streams.has_output) {
        report(cannot_write_output);
        return EXIT_FAILURE;
    }
    todo::text_writer out(todo::sys::standard_output);
    // The writer's buffer is all the memory that a listing takes: every
    // put copies in parts, so it never grows, and a shortage comes before
    // the first name or not at all.
    if (argc > 1 && !out.has_memory()) {
        report(out_of_memory);
        return EXIT_FAILURE;
    }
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
    if (!todo::close_standard_output(out.wrote_anything()) || !flushed) {
        report(cannot_write_output);
        return EXIT_FAILURE;
    }
    // Output lost matters most: a failed search is told only where all
    // that was listed was written.
    if (names.failed_search() != nullptr) {
        report("cannot list every match of ");
        report(names.failed_search());
        report("\n");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
