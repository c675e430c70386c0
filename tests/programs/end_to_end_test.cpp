// The rows of the end-to-end table that the DOS programs run under DOSBox
// (program_case.hpp), each a named case here, run by this system's
// programs in a folder of their own: the files each leaves, its standard
// output and standard error and its exit status, byte for byte.

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_case.hpp"
#include "programs.hpp"

namespace todo {
namespace {

using cases::program_case;

const std::string& program_of(const std::string& name)
{
    if (name == "VASKEL")
        return vaskel;
    if (name == "CSVLIST")
        return csvlist;
    if (name != "LBLLIST")
        throw std::logic_error("no program " + name + " here");
    return lbllist;
}

std::vector<std::string> words_of(const std::string& arguments)
{
    std::vector<std::string> words;
    std::istringstream in(arguments);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

class ProgramCase : public ::testing::TestWithParam<program_case> {};

TEST_P(ProgramCase, LeavesWhatTheTableSays)
{
    const program_case& c = GetParam();
    ASSERT_EQ(c.output, "-") << "a case here writes its standard output to be read";
    const scratch_dir dir;
    const auto folder = dir.path("case");
    std::filesystem::create_directories(folder);
    for (const auto& sub : c.folders)
        std::filesystem::create_directories(folder / sub);
    for (const auto& input : c.inputs) {
        std::filesystem::create_directories((folder / input.name).parent_path());
        test::write_file(folder / input.name, input.bytes);
    }
    const auto result = run_program(program_of(c.program), words_of(c.arguments), {}, false, folder);
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(same_bytes(c.out, result.out));
    EXPECT_TRUE(same_bytes(c.err, result.err));
    auto found = cases::files_below(folder);
    for (const auto& [name, bytes] : cases::files_left(c)) {
        const auto at = found.find(name);
        if (at == found.end()) {
            ADD_FAILURE() << name << " is missing";
            continue;
        }
        EXPECT_TRUE(same_bytes(bytes, at->second)) << name;
        found.erase(at);
    }
    for (const auto& [name, bytes] : found)
        ADD_FAILURE() << name << " was made, but not expected";
}

std::string case_name(const ::testing::TestParamInfo<program_case>& info)
{
    return test::row_test_name(info.param.program + " " + info.param.what);
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, ProgramCase, ::testing::ValuesIn(cases::end_to_end_cases(test::argument_zero(csvlist))),
                         case_name);

} // namespace
} // namespace todo
