// The helpers of test_support.hpp that need no process of their own, for
// the unit tests of every system.

#include "test_support.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace todo::test {
namespace {

// Writes 16 bytes to a row for the failure messages. Line feeds go before the rows after the
// first, so the text ends without one.
std::string hex_dump(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0)
            out += (i == 0 ? "" : "\n") + std::string("    ");
        // Through a signed char, a byte above 127 would shift to a negative index into `digits`.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out += digits[byte >> 4];
        out += digits[byte & 0xf];
        out += ' ';
    }
    return out.empty() ? "    (empty)" : out;
}

} // namespace

// Where one string is the start of the other, the result is the shorter one's length: "ab" and
// "abc" give 2. Equal strings give their full length.
std::size_t first_difference(std::string_view a, std::string_view b)
{
    const auto parted = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(parted.first - a.begin());
}

::testing::AssertionResult same_bytes(std::string_view expected, std::string_view actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "bytes differ from offset " << first_difference(expected, actual) << "\nexpected (" << expected.size() << " bytes):\n"
        << hex_dump(expected) << "\nactual (" << actual.size() << " bytes):\n"
        << hex_dump(actual);
}

bool on_windows()
{
#ifdef _WIN32
    return true;
#else
    // The variable is read once, at the first call; later changes to it have no effect.
    static const bool windows = [] {
        const char* system = std::getenv("TODO_PROGRAMS_SYSTEM");
        return system != nullptr && std::string_view(system) == "windows";
    }();
    return windows;
#endif
}

std::string null_device()
{
    return on_windows() ? "NUL" : "/dev/null";
}

// create_directory fails where the folder exists, so each scratch folder
// is new, as with mkdtemp.
scratch_dir::scratch_dir()
{
    std::random_device seed;
    std::mt19937_64 random(seed());
    const auto temporary = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = temporary / ("todo-test-" + std::to_string(random() % 1000000000));
        std::error_code error;
        // A taken name and a real error both give false here, so either leads to another name; an
        // error that lasts ends in the exception after 100 attempts.
        if (std::filesystem::create_directory(candidate, error)) {
            root_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}

// The error_code form is used because an exception must not leave a destructor; a folder that
// cannot be removed is left behind.
scratch_dir::~scratch_dir()
{
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string scratch_dir::write(std::string_view name, std::string_view bytes) const
{
    const auto file = path(name);
    write_file(file, bytes);
    return file.string();
}

// A file that cannot be opened reads as empty, without an error.
std::string read_file(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& file, std::string_view bytes)
{
    // Binary mode keeps Windows from turning LF into CR LF, which would change the bytes under
    // test.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one check covers both open
    // and write.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace todo::test
