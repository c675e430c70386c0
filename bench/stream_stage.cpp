// stream_stage STAGE IN OUT: one stage of the tools' work on IN, written to
// OUT, so that the benchmark can show where their time goes:
//
//   copy   reads and writes blocks, nothing else
//   scan   the DOS text stream: each block is checked for CRs and 0x1A and
//          its line feeds masked as the tools' reader does, then passed
//          through whole
//   steps  as scan, and every line feed stepped to, one at a time, as the
//          tools' loops step from line to line
//   lines  as steps, and each line's text copied with a line end, as the
//          tools' fast loops copy texts

#include <cstdlib>
#include <string_view>

#include "common/byte_scan.hpp"
#include "common/dos_text.hpp"
#include "common/files.hpp"
#include "common/system.hpp"

namespace {

bool copy_blocks(int in, int out)
{
    todo::heap_array<char> block;
    if (!block.try_resize(todo::sys::block_size))
        return false;
    for (;;) {
        const auto size = todo::sys::read_some(in, block.data(), block.size());
        if (size <= 0)
            return size == 0;
        if (!todo::sys::write_all(out, block.data(), static_cast<std::size_t>(size)))
            return false;
    }
}

bool scan_blocks(todo::text_reader& in, todo::text_writer& out, bool step_through_lines)
{
    while (in.fill(in.end())) {
        if (step_through_lines) {
            auto at = in.cursor();
            std::size_t lf = 0;
            std::size_t lines = 0;
            while (in.next_line_feed(at, lf))
                ++lines;
            // Kept, so that the steps are not optimised away.
            if (lines > in.end())
                return false;
        }
        out.put_long(std::string_view(in.data(), in.end()));
    }
    return !in.failed() && out.flush();
}

bool copy_lines(todo::text_reader& in, todo::text_writer& out)
{
    std::size_t keep_from = 0;
    while (in.fill(keep_from)) {
        const char* const data = in.data();
        auto at = in.cursor();
        std::size_t start = 0;
        std::size_t lf = 0;
        char* p = out.claim(3 * in.end() + 64);
        while (in.next_line_feed(at, lf)) {
            const std::size_t size = todo::text_reader::text_end(data, lf) - start;
            p = todo::copy_bytes(p, data + start, size);
            p[0] = '\r';
            p[1] = '\n';
            p += 2;
            start = lf + 1;
        }
        out.commit(p);
        in.set_cursor(at);
        keep_from = start;
    }
    return !in.failed() && out.flush();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4)
        return EXIT_FAILURE;
    const std::string_view stage = argv[1];
    todo::descriptor in(todo::sys::open_for_reading(argv[2]));
    todo::descriptor out(todo::sys::create_for_writing(argv[3]));
    if (!in || !out)
        return EXIT_FAILURE;
    bool done = false;
    if (stage == "copy") {
        done = copy_blocks(in.get(), out.get());
    } else {
        todo::text_reader reader(in.get());
        todo::text_writer writer(out.get());
        done = stage == "lines" ? copy_lines(reader, writer) : scan_blocks(reader, writer, stage == "steps");
    }
    return done && todo::close_output(out) ? EXIT_SUCCESS : EXIT_FAILURE;
}
