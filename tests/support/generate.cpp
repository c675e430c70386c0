/*
 * Generates a to-do file of about a requested size from a seed. Lines of the 1.4 format are made
 * one by one and handed to a sink, which either writes them at once or gathers them and converts
 * the whole text at the end. The sink's byte count decides when to stop, and it counts 1.4 lines
 * in both cases.
 */
#include "generate.hpp"

#include <array>
#include <string>
#include <string_view>

#include "vaskel/conversion.hpp"

namespace todo::bench {
namespace {

// splitmix64: small, fast and the same everywhere.
class random_numbers {
public:
    explicit random_numbers(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must not be 0.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

private:
    std::uint64_t state_;
};

constexpr std::array<std::string_view, 10> category_names = {
    "Home", "Work", "Garden", "Shopping", "Car", "Health", "Money", "Friends", "Reading", "Misc"};
constexpr std::array<std::string_view, 16> words = {
    "buy", "milk", "call", "Anna", "about", "the", "report", "fix", "bike", "tyre",
    "book", "dentist", "pay", "rent", "water", "plants"};

// Joins random words and cuts the text to exactly `length`, perhaps inside a word. With an escape
// the length must be at least 2: for 10, the "~~" starts at 0 to 8, so it replaces two characters
// and never lengthens the text.
std::string text_of(random_numbers& random, std::size_t length, bool with_escape)
{
    std::string text;
    while (text.size() < length) {
        if (!text.empty())
            text += ' ';
        text += words[random.below(words.size())];
    }
    text.resize(length);
    if (with_escape)
        text.replace(random.below(length - 1), 2, "~~");
    return text;
}

// Where the generated 1.4 lines go: straight to the output, or, for a 1.5
// file, into memory, to be converted as vaskel converts them.
class line_sink {
public:
    line_sink(bool as_csv, text_writer& out) : as_csv_(as_csv), out_(out) {}
    void line(std::string_view text)
    {
        // Two bytes for the line end, the size of CR LF, though it is passed on as a single '\n'.
        bytes_ += text.size() + 2;
        if (as_csv_) {
            old_data_.append(text);
            old_data_ += '\n';
        } else {
            out_.put(text);
            out_.put('\n');
        }
    }
    // Must follow the last line: for a 1.5 file nothing reaches the output before this call.
    void finish()
    {
        if (!as_csv_)
            return;
        text_reader in(old_data_);
        convert_text(in, out_);
    }
    std::uint64_t bytes() const { return bytes_; }

private:
    bool as_csv_;
    // Held by reference, so the writer must outlive the sink.
    text_writer& out_;
    std::string old_data_;
    std::uint64_t bytes_ = 0;
};

} // namespace

generated generate_todo_file(std::uint64_t size, std::uint64_t seed, bool as_csv, text_writer& out)
{
    random_numbers random(seed);
    line_sink sink(as_csv, out);
    for (std::size_t digit = 0; digit < category_names.size(); ++digit)
        sink.line(std::string(1, static_cast<char>('0' + digit)) + " " + std::string(category_names[digit]));
    sink.line("~");

    generated result;
    std::string line;
    // Checked only between records, so the file ends with a whole record and passes `size` by less
    // than one. A size already reached by the category lines gives no records.
    while (sink.bytes() < size) {
        line = std::string(1, static_cast<char>('0' + random.below(10))) + " " +
               static_cast<char>('A' + random.below(26));
        sink.line(line);
        for (int text = 0; text < 3; ++text)
            sink.line(text_of(random, 1 + random.below(11), false));
        sink.line(std::string(1, static_cast<char>('0' + random.below(6))) + " " + std::to_string(random.below(400)));
        sink.line(random.below(4) == 0 ? "ab-" : "ab ");
        const std::size_t notes = random.below(5);
        // Notes are 10 to 80 characters long, and about one in eight has an escape; the minimum of
        // 10 meets what text_of needs for it.
        for (std::size_t note = 0; note < notes; ++note)
            sink.line(text_of(random, 10 + random.below(71), random.below(8) == 0));
        sink.line("~");
        ++result.records;
    }
    sink.finish();
    result.bytes = sink.bytes();
    return result;
}

} // namespace todo::bench
