// copy_blocks IN OUT: copies IN to OUT with the tools' block size and
// nothing else, through the same system calls; the floor that the
// benchmark holds the tools against besides cat.

#include <cstdlib>
#include <vector>

#include "common/dos_text.hpp"
#include "common/files.hpp"
#include "common/system.hpp"

int main(int argc, char* argv[])
{
    if (argc != 3)
        return EXIT_FAILURE;
    todo::descriptor in(todo::sys::open_for_reading(argv[1]));
    todo::descriptor out(todo::sys::create_for_writing(argv[2]));
    if (!in || !out)
        return EXIT_FAILURE;
    std::vector<char> block(todo::default_block_size);
    for (;;) {
        const auto size = todo::sys::read_some(in.get(), block.data(), block.size());
        if (size <= 0)
            return size == 0 && todo::close_output(out) ? EXIT_SUCCESS : EXIT_FAILURE;
        if (!todo::sys::write_all(out.get(), block.data(), static_cast<std::size_t>(size)))
            return EXIT_FAILURE;
    }
}
