// lbllist: prints the name and the label of each file named.

#include <cstdlib>
#include <string_view>

#include "common/dos_text.hpp"
#include "common/files.hpp"
#include "common/system.hpp"
#include "lbllist/label.hpp"

namespace {

constexpr std::string_view cannot_write_output = "cannot write standard output\n";
constexpr std::string_view out_of_memory = "out of memory\n";

} // namespace

int main(int argc, char* argv[])
{
    const auto streams = todo::sys::prepare_process();
    // A standard output that is not there would go to the first file
    // opened, so the run ends before it.
    if (argc > 1 && !streams.has_output) {
        todo::write_dos_text(todo::sys::standard_error, cannot_write_output);
        return EXIT_FAILURE;
    }
    todo::text_writer out(todo::sys::standard_output);
    // The writer's buffer is all the memory that a listing takes, so a
    // shortage comes before the first name, if at all.
    if (argc > 1 && !out.has_memory()) {
        todo::write_dos_text(todo::sys::standard_error, out_of_memory);
        return EXIT_FAILURE;
    }
    todo::label_field field{};
    for (int i = 1; i < argc && !out.dropping(); ++i) {
        const std::string_view label = todo::read_label(argv[i], field);
        out.put(argv[i]);
        out.put('\t');
        out.put(label);
        out.put('\n');
    }

    const bool flushed = out.flush();
    const bool closed = todo::close_standard_output(out.wrote_anything());
    if (out.out_of_memory())
        todo::write_dos_text(todo::sys::standard_error, out_of_memory);
    if (!closed || !flushed) {
        todo::write_dos_text(todo::sys::standard_error, cannot_write_output);
        return EXIT_FAILURE;
    }
    return out.out_of_memory() ? EXIT_FAILURE : EXIT_SUCCESS;
}
