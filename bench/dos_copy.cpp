// BARECOPY.EXE IN OUT: the floor of the DOS timing (dos_timing.sh).  It reads
// IN and writes it to OUT in blocks of the tools' size, through the same
// system layer as the tools, and does nothing else.  Exit status 0, or 1
// when a file cannot be opened, read, written or closed.

#include "common/files.hpp"
#include "common/system.hpp"

namespace {

char block[todo::sys::block_size];

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 1;
    todo::sys::prepare_process();
    todo::descriptor in(todo::sys::open_for_reading(argv[1]));
    todo::descriptor out(todo::sys::create_for_writing(argv[2]));
    if (!in || !out)
        return 1;
    for (;;) {
        const auto size = todo::sys::read_some(in.get(), block, sizeof block);
        if (size < 0)
            return 1;
        if (size == 0)
            break;
        if (!todo::sys::write_all(out.get(), block, static_cast<std::size_t>(size)))
            return 1;
    }
    return todo::close_output(out) ? 0 : 1;
}
