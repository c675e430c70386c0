// Measures the DOS programs of a build made with TODO_DOS_MEMORY_REPORT,
// under DOSBox: how far their heap and stack reach on ordinary files and
// on long lines, and the longest line of each kind that each tool takes
// before memory runs short.  Every run is checked as the other DOS tests
// check theirs; what is measured is printed.  TODO_DOS_BLOCK_SIZE names
// the programs' block size, for the printout.  With TODO_DOS_NOTES naming
// doc/building.md, whose figures are those of the programs' own block
// size, the figures it gives of the heap and the stack are held to what is
// measured.

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dosbox_run.hpp"
#include "end_to_end_tables.hpp"
#include "models.hpp"
#include "test_support.hpp"

namespace todo {
namespace {

using namespace dos_test;

const std::string records = "0 Home\r\n~\r\n3 B\r\nmilk\r\nbread\r\neggs\r\n1 7\r\nab\r\nbuy milk\r\n~\r\n";
const std::string items = tables::ten_categories() + "\r\nd,2,0,t1,t2,t3,7,1,0,buy milk\t\r\n";

program_case may_run_short(program_case c)
{
    if (c.program == "VASKEL")
        c.short_of_memory = shortage{texts::vaskel_out_of_memory, "NEW.CSV", 0};
    else if (c.program == "CSVLIST")
        c.short_of_memory = shortage{texts::cannot_list_out_of_memory(c.arguments), "", 0};
    else
        c.short_of_memory = shortage{"out of memory\r\n", "", 0};
    return c;
}

// Lines of one kind, of lengths from `step` to `longest` by `step`.
struct ladder {
    std::string what;
    std::size_t step;
    std::size_t longest;
    program_case (*make)(std::size_t length);
    std::size_t first = 0; // where its cases start in the run
};

program_case one_long_text(std::size_t length)
{
    return conversion_case("", records + "1 A\r\n" + std::string(length, 't') + "\r\ny\r\nz\r\n2 3\r\nab-\r\n~\r\n");
}

program_case three_long_texts(std::size_t length)
{
    const std::string text(length, 't');
    return conversion_case("", records + "1 A\r\n" + text + "\r\n" + text + "\r\n" + text + "\r\n2 3\r\nab-\r\n~\r\n");
}

program_case long_item_head(std::size_t length)
{
    return listing_case("", items + "a,1,1," + std::string(length, 't') + ",y,z,0,5,14,n\r\n");
}

program_case long_line_without_fields(std::size_t length)
{
    return listing_case("", items + std::string(length, 't') + "\r\n");
}

void print_use(const std::string& what, const case_end& end)
{
    std::cout << std::left << std::setw(56) << what;
    if (end.ran_short)
        std::cout << "out of memory";
    else
        std::cout << "errorlevel " << end.status;
    if (end.memory)
        std::cout << ", heap " << end.memory->heap << " of " << end.memory->heap_size << ", stack " << end.memory->stack
                  << " of " << end.memory->stack_size;
    std::cout << "\n";
}

// The runs whose peaks the building and design notes give: the first
// is vaskel's, the second csvlist's, the last lbllist's.
std::vector<program_case> peak_cases()
{
    std::vector<program_case> cases;
    const std::string many_blocks = tables::file_of_many_blocks();
    const auto long_and_short = tables::many_long_and_short_lines();
    cases.push_back(conversion_case("vaskel, " + std::to_string(many_blocks.size()) + " bytes of 20,000 records",
                                    many_blocks));
    cases.push_back(listing_case("csvlist, their conversion", model::conversion(many_blocks)));
    cases.push_back(listing_case("csvlist, 70,000 lines, notes of 5,000", long_and_short.csv));
    cases.push_back(conversion_case("vaskel, a note of 300,000 characters",
                                    records + "1 A\r\nx\r\ny\r\nz\r\n2 3\r\nab-\r\n" + std::string(300000, 'n') +
                                        "\r\n~\r\n"));
    cases.push_back(
        conversion_case("vaskel, a category line of 100,000 characters", "0 " + std::string(100000, 'c') + "\r\n" + records));
    cases.push_back(listing_case("csvlist, notes of 300,000 characters",
                                 items + "a,1,1,x,y,z,0,5,14," + std::string(300000, 'n') + "\r\n"));
    {
        program_case labels{.what = "lbllist, ten files", .program = "LBLLIST", .arguments = ""};
        for (const auto& row : tables::label_cases()) {
            const std::string name = "F" + std::to_string(labels.inputs.size());
            labels.inputs.push_back({name, row.file});
            labels.arguments += (labels.arguments.empty() ? "" : " ") + name;
            labels.out += name + "\t" + row.label + "\r\n";
        }
        cases.push_back(labels);
    }
    for (auto& c : cases)
        c = may_run_short(c);
    return cases;
}

// 5280 as the notes write it: 5,280.
std::string with_thousands(std::size_t number)
{
    const std::string digits = std::to_string(number);
    std::string written;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            written += ',';
        written += digits[i];
    }
    return written;
}

// `text` with each run of white space as one space, as the lines of a
// paragraph read.
std::string as_one_line(const std::string& text)
{
    std::string line;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t';
        if (!space)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    return line;
}

// The figures that doc/building.md gives of the programs' stack, and of
// their heap at its peak, are what the programs of this build report.
// Where they are not, the figures measured are printed as it gives them.  (Its size
// of the heap is that of the programs without the report, whose data
// takes some of it.)
TEST(DosMemory, MatchesTheFiguresOfTheBuildingNotes)
{
    if (!dosbox_run::reports_memory())
        GTEST_SKIP() << "the programs of this build do not report their memory (TODO_DOS_MEMORY_REPORT)";
    const char* notes_file = std::getenv("TODO_DOS_NOTES");
    if (notes_file == nullptr)
        GTEST_SKIP() << "no notes are named (TODO_DOS_NOTES): their figures are of the programs' own blocks";
    const std::vector<program_case> cases = peak_cases();
    dosbox_run run("readme");
    run.run(cases);
    ASSERT_EQ(run.ends().size(), cases.size());
    std::vector<memory_use> uses;
    for (const auto& end : run.ends()) {
        ASSERT_TRUE(end.memory.has_value());
        uses.push_back(*end.memory);
    }
    const memory_use& vaskel = uses.front();
    const memory_use& csvlist = uses[1];
    const memory_use& lbllist = uses.back();
    const std::vector<std::string> figures = {
        "| stack, at the top | " + with_thousands(vaskel.stack_size) + " bytes | " +
            with_thousands(csvlist.stack_size) + " bytes | " + with_thousands(lbllist.stack_size) + " bytes |",
        "`vaskel` takes " + with_thousands(vaskel.heap) + " bytes of its heap at its peak, `csvlist` " +
            with_thousands(csvlist.heap) + " on its conversion, `lbllist` " + with_thousands(lbllist.heap) +
            " on ten files",
    };
    const std::string notes = as_one_line(test::read_file(notes_file));
    for (const auto& figure : figures)
        EXPECT_NE(notes.find(figure), std::string::npos)
            << notes_file << ", section MS-DOS, does not give what was measured:\n" << figure;

    std::smatch stated;
    const std::regex stack_stated("The tools use less than ([0-9,]+) bytes of their stack");
    ASSERT_TRUE(std::regex_search(notes, stated, stack_stated)) << notes_file << " tells no stack use";
    std::string digits = stated[1];
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    // The reach takes in what the interrupts that come during a run (the
    // timer's, DOS's own calls) push on the program's stack, which differs
    // by a dozen bytes or so from run to run: the bound stated is a round
    // figure with room above what the tools themselves take.
    std::size_t most_stack = 0;
    for (const auto& use : uses)
        most_stack = std::max(most_stack, use.stack);
    EXPECT_LT(most_stack, std::stoul(digits)) << "the tools use " << with_thousands(most_stack) << " bytes of their stack";
}

TEST(DosMemory, ReportsThePeaksAndTheLongestLines)
{
    if (!dosbox_run::reports_memory())
        GTEST_SKIP() << "the programs of this build do not report their memory (TODO_DOS_MEMORY_REPORT)";
    std::vector<program_case> cases = peak_cases();
    const std::size_t peaks = cases.size();

    std::vector<ladder> ladders = {
        {"vaskel, a record's first text", 1000, 64000, one_long_text},
        {"vaskel, a record's three texts, each", 500, 24000, three_long_texts},
        {"csvlist, an item line up to its ninth comma", 1000, 64000, long_item_head},
        {"csvlist, a line without nine commas", 1000, 64000, long_line_without_fields},
    };
    for (auto& l : ladders) {
        l.first = cases.size();
        for (std::size_t length = l.step; length <= l.longest; length += l.step) {
            program_case c = may_run_short(l.make(length));
            c.what = l.what + " of " + std::to_string(length);
            cases.push_back(c);
        }
    }

    dosbox_run run("memory");
    run.run(cases);
    ASSERT_EQ(run.ends().size(), cases.size());

    const char* block = std::getenv("TODO_DOS_BLOCK_SIZE");
    std::cout << "Blocks of " << (block != nullptr ? block : "?") << " bytes\n";
    for (std::size_t i = 0; i < peaks; ++i)
        print_use(cases[i].what, run.ends()[i]);
    // Where the heap is cut into pieces, a longer line may still fit.
    for (const auto& l : ladders) {
        std::size_t below_all_short = 0;
        std::size_t longest = 0;
        std::size_t longest_at = 0;
        bool ran_short = false;
        for (std::size_t i = l.first, length = l.step; length <= l.longest; ++i, length += l.step) {
            ran_short = ran_short || run.ends()[i].ran_short;
            if (!ran_short)
                below_all_short = length;
            if (!run.ends()[i].ran_short) {
                longest = length;
                longest_at = i;
            }
        }
        std::cout << std::left << std::setw(56) << l.what + ":" << "all up to " << below_all_short << ", longest "
                  << longest << (longest == l.longest ? " (the longest tried)" : "") << "\n";
        if (longest > 0)
            print_use("  at " + std::to_string(longest), run.ends()[longest_at]);
    }
}

} // namespace
} // namespace todo
