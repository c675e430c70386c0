// Started by the Windows tests with some of its standard handles left out:
// readies itself as the tools do, then writes into the file named by its
// argument what each standard descriptor is, and the descriptor that the
// file was given.

#include <string>

#include "common/system.hpp"

namespace {

const char* name_of(todo::sys::file_kind kind)
{
    switch (kind) {
    case todo::sys::file_kind::regular:
        return "file";
    case todo::sys::file_kind::directory:
        return "folder";
    case todo::sys::file_kind::block_device:
        return "block device";
    case todo::sys::file_kind::character_device:
        return "character device";
    case todo::sys::file_kind::pipe:
        return "pipe";
    case todo::sys::file_kind::stream:
        return "stream";
    case todo::sys::file_kind::other:
        break;
    }
    return "other";
}

} // namespace

int main(int argc, char* argv[])
{
    todo::sys::prepare_process();
    if (argc != 2)
        return 2;
    std::string report;
    for (int fd = todo::sys::standard_input; fd <= todo::sys::standard_error; ++fd) {
        const auto identity = todo::sys::identity_of(fd);
        report += std::to_string(fd) + ": " + (identity ? name_of(identity->kind) : "unknown") + "\n";
    }
    const int file = todo::sys::create_for_writing(argv[1]);
    report += "report: " + std::to_string(file) + "\n";
    const bool written = file >= 0 && todo::sys::write_all(file, report.data(), report.size());
    return todo::sys::close(file) && written ? 0 : 1;
}
