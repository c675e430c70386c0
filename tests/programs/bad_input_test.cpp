// Every tool on the inputs users really have: missing files, folders,
// /dev/null, empty files, 0x1A in the middle, no line end at all, very long
// lines and random bytes, with the output going to a file or to /dev/full.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "end_to_end_tables.hpp"
#include "models.hpp"
#include "programs.hpp"

namespace todo {
namespace {

using tables::bad_input;
using tables::bad_inputs;
using tables::input_kind;

// Makes the input that a row names and returns its name.
std::string make_input(const scratch_dir& dir, const bad_input& input)
{
    // Only a file row has its data written. The missing name is absent because each caller makes a
    // scratch folder of its own and puts nothing there under that name.
    switch (input.kind) {
    case input_kind::missing:
        return dir.path("missing").string();
    case input_kind::folder:
        return dir.path("").string();
    case input_kind::null_device:
        return test::null_device();
    case input_kind::file:
        return dir.write("input", input.data);
    }
    // Each case above returns, so only a kind without a case gets here.
    return {};
}

// A folder is not a file, as on DOS, so it gets the open message.
bool cannot_open(const bad_input& input)
{
    // The null device is left out on purpose: it opens and reads as empty, so the tests expect of
    // it what they expect of an input without bytes.
    return input.kind == input_kind::missing || input.kind == input_kind::folder;
}

// Each row of the bad inputs is a named case of these tests.
class BadInputRow : public ::testing::TestWithParam<bad_input> {};
// And each of the files among them.
class BadInputFileRow : public ::testing::TestWithParam<bad_input> {};

// Keeps the rows that have a regular file with known bytes. The overwrite test compares those
// bytes after the run, which a missing name, a folder or a device would not allow.
std::vector<bad_input> bad_input_files()
{
    std::vector<bad_input> files;
    for (const auto& input : bad_inputs())
        if (input.kind == input_kind::file)
            files.push_back(input);
    return files;
}

TEST_P(BadInputRow, VaskelConvertsWhatItCanReadAndReportsTheRest)
{
    const auto& input = GetParam();
    for (const bool to_full_disk : {false, true}) {
        SCOPED_TRACE(std::string(input.name) + (to_full_disk ? ", to /dev/full" : ""));
        // A new folder for each round keeps the new.csv of one round from being taken for the
        // output of another.
        const scratch_dir dir;
        const auto old_name = make_input(dir, input);
        // /dev/full can be opened, but each write to it fails as on a full disk, so the error met
        // is one of writing and not of opening.
        const auto new_name = to_full_disk ? std::string("/dev/full") : dir.path("new.csv").string();
        const auto result = run_program(vaskel, {old_name, new_name});
        EXPECT_TRUE(same_bytes("", result.out));
        // This case comes first because an input that cannot be opened outweighs the full disk:
        // just the message about the old file is expected, whichever output was named. For an
        // ordinary output name, no new file may be left behind either.
        if (cannot_open(input)) {
            EXPECT_EQ(result.status, 1);
            EXPECT_TRUE(same_bytes(texts::cannot_open_oldfile, result.err));
            EXPECT_TRUE(to_full_disk || !std::filesystem::exists(new_name));
        } else if (to_full_disk) {
            // Inputs without bytes are expected to fail here too, so even their conversion has to
            // write something.
            EXPECT_EQ(result.status, 1);
            EXPECT_TRUE(same_bytes(texts::cannot_write_newfile, result.err));
        } else {
            EXPECT_EQ(result.status, 0);
            EXPECT_TRUE(same_bytes("", result.err));
            EXPECT_TRUE(same_bytes(model::conversion(input.data), read_file(new_name)));
        }
    }
}

// Gives one name as both input and output. Comparing the bytes afterwards proves that the refusal
// comes before the file is opened in a way that empties it; the message alone would not show that.
TEST_P(BadInputFileRow, VaskelNeverWritesOverItsInput)
{
    const auto& input = GetParam();
    const scratch_dir dir;
    const auto name = make_input(dir, input);
    const auto result = run_program(vaskel, {name, name});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(same_bytes(texts::same_file_as_oldfile, result.err));
    EXPECT_TRUE(same_bytes(input.data, read_file(name)));
}

TEST_P(BadInputRow, CsvlistListsWhatItCanReadAndReportsTheRest)
{
    const auto& input = GetParam();
    for (const bool to_full_disk : {false, true}) {
        SCOPED_TRACE(std::string(input.name) + (to_full_disk ? ", to /dev/full" : ""));
        const scratch_dir dir;
        const auto name = make_input(dir, input);
        const auto result = run_program(csvlist, {name}, to_full_disk ? "/dev/full" : "");
        std::string expected_err;
        std::string expected_out;
        if (cannot_open(input)) {
            expected_err = texts::cannot_open(name);
        } else {
            expected_out = model::listing(input.data);
        }
        // An input that cannot be opened prints nothing, so there is no output to lose and the
        // open message stands alone, even with /dev/full.
        if (to_full_disk && !cannot_open(input))
            expected_err += texts::cannot_write_standard_output;
        // The status follows from the messages: 1 as soon as one is expected, 0 otherwise.
        EXPECT_EQ(result.status, expected_err.empty() ? 0 : 1);
        EXPECT_TRUE(same_bytes(expected_err, result.err));
        if (!to_full_disk) {
            EXPECT_TRUE(same_bytes(expected_out, result.out));
        }
    }
}

// Unlike the other two tools, lbllist treats no input as an error: one it cannot read still gets
// its line, with an empty label and status 0. As that line holds at least the name, every row has
// output to lose on /dev/full.
TEST_P(BadInputRow, LbllistShowsALabelForEveryInput)
{
    const auto& input = GetParam();
    for (const bool to_full_disk : {false, true}) {
        SCOPED_TRACE(std::string(input.name) + (to_full_disk ? ", to /dev/full" : ""));
        const scratch_dir dir;
        const auto name = make_input(dir, input);
        // The name is given twice so that anything kept from the first file would make the second
        // line differ.
        const auto result = run_program(lbllist, {name, name}, to_full_disk ? "/dev/full" : "");
        if (to_full_disk) {
            EXPECT_EQ(result.status, 1);
            EXPECT_TRUE(same_bytes(texts::cannot_write_standard_output, result.err));
            continue;
        }
        // The whole line is encoded, not just its end, as a label taken from random bytes may hold
        // a line feed of its own.
        const std::string line = model::dos_encoding(name + "\t" + model::label(input.data) + "\n");
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(same_bytes("", result.err));
        EXPECT_TRUE(same_bytes(line + line, result.out));
    }
}

INSTANTIATE_TEST_SUITE_P(BadInput, BadInputRow, ::testing::ValuesIn(bad_inputs()), test::row_names());
INSTANTIATE_TEST_SUITE_P(BadInput, BadInputFileRow, ::testing::ValuesIn(bad_input_files()), test::row_names());

} // namespace
} // namespace todo
