// vaskel: converts a 1.4 to-do text file into a 1.5 CSV item file.

#include <cstdlib>

#include "common/dos_text.hpp"
#include "common/files.hpp"
#include "common/messages.hpp"
#include "common/system.hpp"
#include "vaskel/conversion.hpp"

namespace {

// Every message; all but the usage text end without a line end.
constexpr todo::message usage_message = {"vaskel: convert todo txt 1.4->1.5\n"
                                         "usage: ombrix <old.txt> <new.csv>\n"};
constexpr todo::message cannot_open_old = {"Can't open oldfile"};
constexpr todo::message cannot_open_new = {"Can't open newfile"};
constexpr todo::message same_file_as_old = {"Can't open newfile: same file as oldfile"};
constexpr todo::message cannot_read_old = {"Can't read oldfile"};
constexpr todo::message cannot_write_new = {"Can't write newfile"};
constexpr todo::message out_of_memory = {"Can't convert oldfile: out of memory"};

// Creating the new file would empty the old one before it is read, so the
// two must be known to be apart: where the system cannot tell what either
// is, nothing is risked, and where it cannot tell them apart for certain,
// the new file is written aside.
todo::sys::output_place check_apart(const todo::descriptor& old_file, const char* new_name)
{
    const auto old_identity = todo::sys::identity_of(old_file.get());
    if (!old_identity)
        todo::fail(cannot_open_old);
    const auto new_identity = todo::sys::identity_of(new_name);
    if (!new_identity && !todo::sys::failed_as_absent())
        todo::fail(cannot_open_new);
    if (!new_identity)
        return todo::sys::output_place::in_place;
    if (todo::sys::same_storage(*old_identity, *new_identity))
        todo::fail(same_file_as_old);
    return todo::sys::place_of_output(*old_identity, *new_identity);
}

} // namespace

int main(int argc, char* argv[])
{
    todo::sys::prepare_process();
    if (argc != 3)
        todo::fail(usage_message);
    const char* old_name = argv[1];
    const char* new_name = argv[2];

    todo::descriptor old_file(todo::sys::open_for_reading(old_name));
    if (!old_file)
        todo::fail(cannot_open_old);
    const auto place = check_apart(old_file, new_name);
    // The memory comes before the new file, so that a shortage leaves it
    // as it was.
    todo::text_reader in(old_file.get());
    todo::text_writer out;
    if (!in.has_memory() || !out.has_memory())
        todo::fail(out_of_memory);
    todo::descriptor new_file(todo::sys::create_output(new_name, place));
    if (!new_file)
        todo::fail(cannot_open_new);

    out.write_to(new_file.get());
    const auto end = todo::convert_text(in, out);

    old_file.reset();
    const bool closed = todo::close_output(new_file, end == todo::run_end::complete);
    if (end == todo::run_end::out_of_memory)
        todo::fail(out_of_memory);
    todo::fail_where_lost(end != todo::run_end::write_failed && closed, cannot_write_new,
                          end == todo::run_end::read_failed, cannot_read_old);
    return EXIT_SUCCESS;
}
