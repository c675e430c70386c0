/*
 * Runs the converter and the lister on strings instead of files, and cuts text into lines through
 * the same text_reader. The block size is the caller's, so a test can make a block boundary fall
 * at a chosen place in the data. Conversion and listing share one helper that joins a reader over
 * the input to a writer that appends to a string.
 */
#include "in_memory.hpp"

#include <stdexcept>

#include "csvlist/listing.hpp"
#include "vaskel/conversion.hpp"

namespace todo::test {
namespace {

// What `run` writes for `data`, read and written in blocks of `block_size`.
std::string written_by(run_end (*run)(text_reader&, text_writer&), std::string_view data, std::size_t block_size)
{
    std::string written;
    text_reader in(data, block_size);
    text_writer out(appending_to(written), block_size);
    run(in, out);
    return written;
}

} // namespace

std::string convert_in_memory(std::string_view old_data, std::size_t block_size)
{
    return written_by(convert_text, old_data, block_size);
}

std::string list_in_memory(std::string_view csv_data, std::size_t block_size)
{
    return written_by(list_text, csv_data, block_size);
}

std::string list_as_item_lines(std::string_view csv_data, std::size_t block_size)
{
    // Ten category lines and the line in place of which an empty line is
    // listed, and how they are listed.
    std::string first_lines;
    std::string listed_first_lines = "\r\n";
    for (std::uint64_t line = 0; line <= category_line_count; ++line) {
        first_lines += "a\n";
        listed_first_lines += line < category_line_count ? "A\r\n" : "\r\n";
    }
    const std::string listing = list_in_memory(first_lines + std::string(csv_data), block_size);
    // The prefix is checked before it is cut off, so a wrong listing of the first lines cannot
    // shift what the caller compares.
    if (!listing.starts_with(listed_first_lines))
        throw std::logic_error("the first eleven lines are not listed as they should be");
    return listing.substr(listed_first_lines.size());
}

// Line ends come back as LF, and a last line without one is kept as it is. A line that spans
// blocks is gathered in `line` until its line feed turns up.
std::vector<std::string> read_lines(text_reader& in)
{
    std::vector<std::string> lines;
    std::string line;
    while (in.fill(in.end())) {
        std::size_t start = 0;
        std::size_t lf = 0;
        while (in.next_line_feed(lf)) {
            line.append(in.text_between(start, lf));
            line += '\n';
            lines.push_back(std::move(line));
            // A moved-from string has no specified contents, so it is cleared before reuse.
            line.clear();
            start = lf + 1;
        }
        // The block's tail must be saved before the next fill replaces the block.
        line.append(in.text_between(start, in.end()));
    }
    // After a failed read the rest may be only part of a line, so it is left out.
    if (!in.failed() && !line.empty())
        lines.push_back(line);
    return lines;
}

std::vector<std::string> read_lines(std::string_view data, std::size_t block_size)
{
    text_reader in(data, block_size);
    return read_lines(in);
}

} // namespace todo::test
