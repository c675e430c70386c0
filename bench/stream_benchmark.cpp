// Bytes per second of the DOS text reader and writer on CR LF text, LF-only
// text and text with stray CRs.

#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "common/dos_text.hpp"

namespace {

// Returns at least 8 MiB of whole lines, with 0 to 39 x's before each line end so that the lengths
// vary.
std::string sample_text(std::string_view line_end, bool stray_crs)
{
    std::string text;
    for (int i = 0; text.size() < 8 * 1024 * 1024; ++i) {
        // The CR in every fifth line has no line feed right after it, so it is one that the reader
        // must drop.
        text += "line " + std::to_string(i) + (stray_crs && i % 5 == 0 ? " with a\rstray CR" : " of some text");
        text += std::string(static_cast<std::size_t>(i % 40), 'x');
        text += line_end;
    }
    return text;
}

// Calls `take` with each whole line of `in`, without its line end, as the
// tools' loops step from line to line.
template <typename Take>
void each_line(todo::text_reader& in, Take take)
{
    // Offsets hold for the current block only. After its last line feed, start is where the
    // unfinished line begins; fill gets that as keep_from, and the line then stands at offset 0 of
    // the next block. Text after the very last line feed is not passed to take.
    std::size_t keep_from = 0;
    while (in.fill(keep_from)) {
        std::size_t start = 0;
        std::size_t lf = 0;
        while (in.next_line_feed(lf)) {
            take(in.text_between(start, lf));
            start = lf + 1;
        }
        keep_from = start;
    }
}

void read_lines(benchmark::State& state, std::string_view line_end, bool stray_crs)
{
    const std::string text = sample_text(line_end, stray_crs);
    for (auto _ : state) {
        // One pass uses up a reader, so each iteration makes a new one; the text is built once,
        // outside the timed loop.
        todo::text_reader in(text);
        std::size_t lines = 0;
        each_line(in, [&](std::string_view) { ++lines; });
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void write_lines(benchmark::State& state)
{
    const std::string text = sample_text("\n", false);
    std::string written;
    for (auto _ : state) {
        written.clear();
        todo::text_reader in(text);
        // The lambda captures nothing: it reaches the string through the context pointer, given as
        // &written.
        todo::text_writer out(todo::byte_sink{[](void* context, const char* data, std::size_t size) {
                                                  static_cast<std::string*>(context)->append(data, size);
                                                  return true;
                                              },
                                              &written});
        each_line(in, [&](std::string_view line) {
            out.put(line);
            out.put('\n');
        });
        out.flush();
        benchmark::DoNotOptimize(written.data());
    }
    // The rate is on the text read, not on what is written, and the time includes stepping through
    // the lines as well as writing them.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK_CAPTURE(read_lines, crlf, "\r\n", false);
BENCHMARK_CAPTURE(read_lines, lf_only, "\n", false);
BENCHMARK_CAPTURE(read_lines, stray_crs, "\r\n", true);
BENCHMARK(write_lines);

} // namespace

BENCHMARK_MAIN();
