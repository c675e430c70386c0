// lbllist: prints the name and the label of each file named.

#include <cstdlib>
#include <string>
#include <string_view>

#include "common/dos_text.hpp"
#include "common/files.hpp"
#include "common/system.hpp"
#include "lbllist/label.hpp"

namespace {

constexpr std::string_view cannot_write_output = "cannot write standard output\n";

} // namespace

int main(int argc, char* argv[])
{
    todo::sys::prepare_process();
    todo::text_writer out(todo::sys::standard_output);
    std::string label;
    for (int i = 1; i < argc && !out.failed(); ++i) {
        todo::read_label(argv[i], label);
        out.put(argv[i]);
        out.put('\t');
        out.put(label);
        out.put('\n');
    }

    const bool flushed = out.flush();
    if (!todo::close_standard_output(out.wrote_anything()) || !flushed) {
        todo::write_dos_text(todo::sys::standard_error, cannot_write_output);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
