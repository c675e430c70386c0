// todo_generate: writes a generated 1.4 (or, with --csv, 1.5) to-do file.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "generate.hpp"
#include "common/files.hpp"

// Turns the command line into one generate_todo_file call: size and seed set the contents, --csv
// picks the 1.5 form, and the text goes through a text_writer onto the descriptor just created.
// The record count is printed only once flush and close have both succeeded.
int main(int argc, char* argv[])
{
    const bool as_csv = argc == 5 && std::string_view(argv[1]) == "--csv";
    if (argc != 4 && !as_csv) {
        std::fputs("usage: todo_generate [--csv] <size in bytes> <seed> <file>\n", stderr);
        return EXIT_FAILURE;
    }
    // Skipping --csv here leaves args[0] as the size, args[1] as the seed and args[2] as the file
    // in both forms.
    char** args = argv + (as_csv ? 2 : 1);
    todo::descriptor file(todo::sys::create_for_writing(args[2]));
    if (!file) {
        std::fprintf(stderr, "todo_generate: cannot create %s\n", args[2]);
        return EXIT_FAILURE;
    }
    todo::text_writer out(file.get());
    const auto made = todo::bench::generate_todo_file(std::stoull(args[0]), std::stoull(args[1]), as_csv, out);
    const bool flushed = out.flush();
    // The close comes first in the condition, so it also runs after a failed flush.
    if (!todo::close_output(file) || !flushed) {
        std::fprintf(stderr, "todo_generate: cannot write %s\n", args[2]);
        return EXIT_FAILURE;
    }
    std::printf("%llu records\n", static_cast<unsigned long long>(made.records));
    return EXIT_SUCCESS;
}
