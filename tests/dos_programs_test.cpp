// The DOS programs under DOSBox, on the rows of the end-to-end tables, the
// fuzz corpus, block boundaries, long lines and what DOS has of its own:
// the spellings of a name, devices and wildcards.  What each case must give
// comes from the tables and the byte models that the Linux tests use.
//
// TODO_DOS_BLOCK_SIZES names the block sizes whose boundaries the block
// test meets, parted by ','; the rest of what the environment names is in
// dosbox_run.hpp.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "dosbox_run.hpp"
#include "end_to_end_tables.hpp"
#include "models.hpp"
#include "test_support.hpp"

namespace todo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace dos_test;
using test::read_file;

// Two lines, both ended by CR LF. Vaskel expects exactly two names, so the tables meet this text
// with none, one and three arguments, and the wildcard test meets it again with *.TXT left as a
// single argument.
const std::string usage = "vaskel: convert todo txt 1.4->1.5\r\nusage: ombrix <old.txt> <new.csv>\r\n";
// Vaskel's error texts carry no line end, while its usage text and CSVLIST's and LBLLIST's
// messages end in CR LF. Adding a line end here would change what every case on a shortage of
// memory expects.
const std::string vaskel_out_of_memory = "Can't convert oldfile: out of memory";
// The message names the program by its full path, so this text holds only while CSVLIST.EXE is
// started from the root of drive C.
const std::string csvlist_usage = "usage: C:\\CSVLIST.EXE <csv file>\r\n";

std::string corpus_file(const fs::path& file)
{
    return read_file(file);
}

// Returns the paths found directly in the named corpus folder. A missing folder makes
// directory_iterator throw, so a mistyped target fails the test instead of passing with no cases.
std::vector<fs::path> corpus(const std::string& target)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(SOURCE_DIR) / "tests/fuzz/corpus" / target))
        files.push_back(entry.path());
    // directory_iterator promises no order. Sorting gives the cases the same order on each run,
    // which keeps reports comparable and numbered case folders steady.
    std::sort(files.begin(), files.end());
    return files;
}

// One category, a separator and one record whose last line before the closing separator is empty.
// Tests use it where the names, devices or handles matter and the content does not; a change here
// changes the expected bytes of them all, since these are derived through the models.
const std::string small_list = "0 Home\r\n~\r\n0 A\r\nt1\r\nt2\r\nt3\r\n1 1\r\n\r\n~\r\n";

// Gathers each case first and starts DOSBox only on the last line, so one run serves the whole
// table. A case is a value: what to run, the files and folders to lay down before it, and the
// status, output and written files to expect.
TEST(DosPrograms, RunTheEndToEndTables)
{
    std::vector<dos_case> cases;
    const std::string example = read_file(SOURCE_DIR "/examples/todo.txt");
    {
        // Designated initializers must keep the order in which dos_case declares its members, and
        // a member left out keeps its default. That is why fields such as inputs and written are
        // often set in separate statements afterwards.
        dos_case c{.what = "the bundled example", .program = "VASKEL", .arguments = "TODO.TXT TODO.CSV"};
        c.inputs = {{"TODO.TXT", example}};
        // The expected bytes for the example come from files kept in tests/data, not from the
        // models, so an error shared by a program and its model would still show here.
        c.written = {{"TODO.CSV", read_file(SOURCE_DIR "/tests/data/todo.csv")}};
        cases.push_back(c);
        dos_case listed{.what = "the bundled example's conversion", .program = "CSVLIST", .arguments = "TODO.CSV"};
        listed.inputs = {{"TODO.CSV", read_file(SOURCE_DIR "/tests/data/todo.csv")}};
        listed.out = read_file(SOURCE_DIR "/tests/data/todo.lst");
        cases.push_back(listed);
    }
    // None, one and three arguments: each side of the two that vaskel takes.
    for (const std::string arguments : {"", "A", "A B C"}) {
        dos_case c{.what = "wrong argument count", .program = "VASKEL", .arguments = arguments};
        c.status = 1;
        c.err = usage;
        cases.push_back(c);
    }
    // CSVLIST takes one name, so none and two are the nearest wrong counts.
    for (const std::string arguments : {"", "A B"}) {
        dos_case c{.what = "wrong argument count", .program = "CSVLIST", .arguments = arguments};
        c.status = 1;
        c.err = csvlist_usage;
        cases.push_back(c);
    }
    {
        dos_case c{.what = "old file missing", .program = "VASKEL", .arguments = "MISSING.TXT NEW.CSV", .output = "-", .inputs = {}, .folders = {}, .status = 1, .out = "", .err = "Can't open oldfile"};
        cases.push_back(c);
        // KEEP.CSV exists before the run, and the old file cannot be opened. The case lists
        // nothing as written, because the run is to fail on the old file before it turns to the
        // new one.
        dos_case folder{.what = "old file a folder", .program = "VASKEL", .arguments = "SUB KEEP.CSV", .output = "-", .inputs = {{"KEEP.CSV", "d,2,0,x,y,z,7,1,0,\r\n"}}, .folders = {"SUB"}, .status = 1, .out = "", .err = "Can't open oldfile"};
        cases.push_back(folder);
        dos_case no_folder{.what = "new file in no folder", .program = "VASKEL", .arguments = "OLD.TXT NO\\SUCH\\NEW.CSV", .output = "-", .inputs = {{"OLD.TXT", "0 Home\r\n~\r\n"}}, .folders = {}, .status = 1, .out = "", .err = "Can't open newfile"};
        cases.push_back(no_folder);
        // The new file starts as 5,000 characters of x, far more than one category line converts
        // to. Were it opened without being emptied, the rest of the x's would follow the
        // conversion.
        dos_case emptied = conversion_case("an existing new file emptied", "0 Home\r\n");
        emptied.inputs.push_back({"NEW.CSV", std::string(5000, 'x')});
        cases.push_back(emptied);
        cases.push_back(conversion_case("a file of many blocks", tables::file_of_many_blocks()));
    }
    for (const auto& row : tables::listing_cases()) {
        dos_case c{.what = row.name, .program = "CSVLIST", .arguments = "ITEMS.CSV"};
        c.inputs = {{"ITEMS.CSV", row.csv}};
        c.out = row.listing;
        cases.push_back(c);
    }
    {
        // The input and its listing come from one call, so the two stay in step when the
        // generator's line lengths or counts change.
        const auto file = tables::many_long_and_short_lines();
        dos_case c{.what = "long lines and many lines", .program = "CSVLIST", .arguments = "BIG.CSV"};
        c.inputs = {{"BIG.CSV", file.csv}};
        c.out = file.listing;
        cases.push_back(c);
        dos_case missing{.what = "file missing", .program = "CSVLIST", .arguments = "MISSING.CSV", .output = "-", .inputs = {}, .folders = {}, .status = 1, .out = "", .err = "cannot open MISSING.CSV\r\n"};
        cases.push_back(missing);
        dos_case folder{.what = "file a folder", .program = "CSVLIST", .arguments = "SUB", .output = "-", .inputs = {}, .folders = {"SUB"}, .status = 1, .out = "", .err = "cannot open SUB\r\n"};
        cases.push_back(folder);
    }
    // The label program prints the name as it was given, a tab, the label and CR LF. The same
    // shape is written out by hand in the other label cases.
    for (const auto& row : tables::label_cases()) {
        dos_case c{.what = row.name, .program = "LBLLIST", .arguments = "FILE"};
        c.inputs = {{"FILE", row.file}};
        c.out = "FILE\t" + row.label + "\r\n";
        cases.push_back(c);
    }
    {
        // Without names LBLLIST has nothing to list. Unlike the other two programs it is not
        // expected to print a usage text or to fail, so no status or message is set.
        cases.push_back(dos_case{"no arguments", "LBLLIST", ""});
        // A missing file, a folder and a device each get a row with an empty label, and the status
        // stays 0: being unreadable is not a failure for LBLLIST.
        dos_case unreadable{.what = "files it cannot read", .program = "LBLLIST", .arguments = "MISSING SUB NUL", .output = "-", .inputs = {}, .folders = {"SUB"}, .status = 0, .out = "MISSING\t\r\nSUB\t\r\nNUL\t\r\n"};
        cases.push_back(unreadable);
        // 33 bytes, as many as EMPTY's field below is given: one zero byte and 32 E's.
        const std::string long_label(33, 'L');
        // LONG comes back after SHORT, after EMPTY and before MISSING, so characters left in a
        // buffer from a longer label would show in the next row.
        dos_case several{.what = "several files in order", .program = "LBLLIST", .arguments = "LONG SHORT LONG EMPTY LONG MISSING"};
        // EMPTY's field begins with a zero byte, which ends the label before the E's. The s suffix
        // matters: as a plain literal, "\0" would turn into an empty string and the zero byte
        // would be lost.
        several.inputs = {{"LONG", tables::with_field(long_label)},
                          {"SHORT", tables::with_field("abcdefghij")},
                          {"EMPTY", tables::with_field("\0"s + std::string(32, 'E'))}};
        several.out = "LONG\t" + long_label + "\r\nSHORT\tabcdefghij\r\nLONG\t" + long_label + "\r\nEMPTY\t\r\nLONG\t" +
                      long_label + "\r\nMISSING\t\r\n";
        cases.push_back(several);
    }
    // The bad inputs but the null device, which DOSBox reads as endless
    // zeros.  A line of 10,000 characters among a record's texts is more
    // than vaskel can hold on DOS.
    for (const auto& input : tables::bad_inputs()) {
        if (input.kind == tables::input_kind::null_device)
            continue;
        // With the null device skipped above, the kinds other than a file are all ones that vaskel
        // and CSVLIST must refuse to open.
        const bool cannot_open = input.kind != tables::input_kind::file;
        // A folder is named SUB and created through folders. Any other kind is named INPUT, but
        // only a real file is also put into inputs, so for the rest the name leads nowhere.
        const std::string name = input.kind == tables::input_kind::folder ? "SUB" : "INPUT";
        const std::vector<std::string> folders =
            input.kind == tables::input_kind::folder ? std::vector<std::string>{"SUB"} : std::vector<std::string>{};
        const std::vector<case_file> inputs =
            input.kind == tables::input_kind::file ? std::vector<case_file>{{"INPUT", input.data}} : std::vector<case_file>{};

        dos_case converted{.what = input.name, .program = "VASKEL", .arguments = name + " NEW.CSV", .output = "-", .inputs = inputs, .folders = folders};
        if (cannot_open) {
            converted.status = 1;
            converted.err = "Can't open oldfile";
        } else {
            converted.written = {{"NEW.CSV", model::conversion(input.data)}};
            // Gives the case a second acceptable end besides the full conversion, since some of
            // these inputs hold a line too long for DOS. must_run_short stays unset, because most
            // rows of the table need not run out of memory.
            converted.short_of_memory = shortage{vaskel_out_of_memory, "NEW.CSV", 0};
        }
        cases.push_back(converted);
        // Only a file that can be opened gets as far as the comparison of the two names; for the
        // others the error on the old file would come first.
        if (!cannot_open) {
            dos_case itself{.what = std::string(input.name) + ", over itself", .program = "VASKEL", .arguments = "INPUT INPUT", .output = "-", .inputs = inputs, .folders = {}, .status = 1, .out = "", .err = "Can't open newfile: same file as oldfile"};
            cases.push_back(itself);
        }
        dos_case listed{.what = input.name, .program = "CSVLIST", .arguments = name, .output = "-", .inputs = inputs, .folders = folders};
        if (cannot_open) {
            listed.status = 1;
            listed.err = "cannot open " + name + "\r\n";
        } else {
            listed.out = model::listing(input.data);
            listed.short_of_memory = shortage{"cannot list INPUT: out of memory\r\n", "", 2};
        }
        cases.push_back(listed);
        // The row is built with a bare line feed and passed through dos_encoding as a whole,
        // unlike the rows above, which spell out CR LF. An input that cannot be opened also takes
        // its label from input.data, so its table row must hold data whose label is the one an
        // unreadable file gets.
        const std::string line = model::dos_encoding(name + "\t" + model::label(input.data) + "\n");
        // The file is named twice and the same row expected twice, so anything the first reading
        // leaves behind that alters the second shows up. The status is 0 even for a name that
        // cannot be opened.
        dos_case labelled{.what = input.name, .program = "LBLLIST", .arguments = name + " " + name, .output = "-", .inputs = inputs, .folders = folders, .status = 0, .out = line + line};
        cases.push_back(labelled);
    }
    dosbox_run("tables").run(cases);
}

// Runs the fuzz inputs through the real programs, with the models supplying what to expect. Each
// corpus goes to the programs that read that kind of data.
TEST(DosPrograms, ConvertListAndLabelTheCorpus)
{
    std::vector<dos_case> cases;
    for (const auto& file : corpus("conversion")) {
        cases.push_back(conversion_case(file.filename().string(), corpus_file(file)));
        // CSVLIST is fed the model's conversion, not the file VASKEL wrote, so a fault in VASKEL
        // does not spill over into the listing cases.
        cases.push_back(listing_case(file.filename().string() + ", converted", model::conversion(corpus_file(file))));
    }
    for (const auto& file : corpus("listing"))
        cases.push_back(listing_case(file.filename().string(), corpus_file(file)));
    // These inputs exercise line reading rather than one format, so the same bytes go unconverted
    // to both VASKEL and CSVLIST.
    for (const auto& file : corpus("text_reader")) {
        cases.push_back(conversion_case(file.filename().string(), corpus_file(file)));
        cases.push_back(listing_case(file.filename().string(), corpus_file(file)));
    }
    for (const auto& file : corpus("label"))
        cases.push_back(label_case(file.filename().string(), corpus_file(file)));
    dosbox_run("corpus").run(cases);
}

// A 1.4 file whose record separators, CR LF pairs, lone CRs or 0x1A fall
// at each of the bytes around the ends of blocks of `block` bytes.
std::string boundary_list(std::size_t block, const std::string& at_boundary, std::size_t boundaries)
{
    // These 19 bytes, two categories and their separator, come before the first record and count
    // towards its padding.
    std::string data = "0 Home\r\n1 Work\r\n~\r\n";
    for (std::size_t k = 1; k <= boundaries; ++k) {
        // The offset moves from 3 bytes before the k-th block end to 2 after it, then starts over.
        // For blocks of 512 bytes, k = 1 gives 509, k = 2 gives 1022, k = 6 gives 3074 and k = 7
        // is back at 3 before, 3581.
        const std::size_t target = k * block - 3 + (k - 1) % 6;
        data += "3 B\r\nt1\r\nt2\r\nt3\r\n1 7\r\nab-\r\n";
        // Where at_boundary would begin without padding: after the data so far, "note " and the
        // two tildes. The literal below must keep these lengths, or the bytes miss their target.
        const std::size_t head = data.size() + std::string("note ").size() + 2;
        // For blocks of 512 the first head is 19 + 27 + 7 = 53, so 456 n's bring at_boundary to
        // 509. The comparison guards the unsigned subtraction: when the data already reaches past
        // the target, there is no padding and the bytes land later than meant.
        const std::size_t padding = target > head ? target - head : 0;
        // The tildes before at_boundary stand inside a line, where they should not be confused
        // with a separator line. What follows depends on the bytes: "\r\n~\r\n" closes the record
        // and leaves "tail" as the next line, while "\r\n~" makes the line "~tail".
        data += "note " + std::string(padding, 'n') + "~~" + at_boundary + "tail\r\n~\r\n";
    }
    return data;
}

// The same for a 1.5 file, whose item lines' line feeds, lone CRs, 0x1A
// and ninth commas fall there.
std::string boundary_items(std::size_t block, const std::string& at_boundary, std::size_t boundaries)
{
    // The category line comes first, so its length counts towards the first item's padding.
    std::string data = tables::ten_categories() + "\r\n";
    for (std::size_t k = 1; k <= boundaries; ++k) {
        // The same walk over six offsets as in boundary_list, from 3 bytes before a block end to 2
        // after it.
        const std::size_t target = k * block - 3 + (k - 1) % 6;
        // The 6 and 13 bytes of fixed text around the padding. Together they hold nine commas, so
        // the ninth stands one byte before at_boundary, and it too moves across the block end as k
        // grows.
        const std::size_t head = data.size() + std::string("d,2,0,").size() + std::string(",t2,t3,7,1,0,").size();
        const std::size_t padding = target > head ? target - head : 0;
        // The padding is the item's first text, so growing it moves the boundary bytes without
        // changing the number of fields.
        data += "d,2,0," + std::string(padding, 't') + ",t2,t3,7,1,0," + at_boundary + "notes\t\r\n";
    }
    return data;
}

// For each configured block size, lays the bytes that need looking ahead or back across block ends
// and compares the programs with the models. The sizes must cover the buffers the programs use, or
// the awkward positions fall in the middle of a block.
TEST(DosPrograms, CrossEveryBlockBoundary)
{
    std::vector<dos_case> cases;
    for (const auto& size : parts_of(environment("TODO_DOS_BLOCK_SIZES"))) {
        // std::stoul throws on a part that does not start with a number, so a malformed list fails
        // the test instead of being skipped.
        const std::size_t block = std::stoul(size);
        const std::string at = " at blocks of " + size;
        for (const auto& [what, bytes] : std::vector<std::pair<std::string, std::string>>{
                 {"CR LF", "\r\n~\r\n"}, {"a lone CR", "\rx"}, {"a CR as the last byte", "\r"}, {"a separator", "\r\n~"}}) {
            // Twelve boundaries take the six offsets through twice, so each position around a
            // block end is met at two different blocks of the file.
            cases.push_back(conversion_case(what + at, boundary_list(block, bytes, 12)));
            cases.push_back(listing_case(what + at, boundary_items(block, bytes, 12)));
        }
        for (std::size_t k = 0; k < 3; ++k) {
            // With no boundary bytes and one boundary, "tail" begins 3 bytes before the block end
            // and the list runs 6 bytes past it, which leaves room for the three insertions below.
            std::string list = boundary_list(block, "", 1);
            // Positions block - 1, block and block + 1: the last byte of the first block and the
            // first two of the next. The byte is inserted, not written over another, so what
            // follows moves on by one.
            list.insert(block - 1 + k, "\x1a");
            cases.push_back(conversion_case("0x1A" + at, list));
            std::string items = boundary_items(block, "", 1);
            items.insert(block - 1 + k, "\x1a");
            cases.push_back(listing_case("0x1A" + at, items));
        }
    }
    dosbox_run("blocks").run(cases);
}

// Separates the parts of a file that may be of any length, which must come out whole, from those a
// program has to hold in memory, where too long a line must end in a reported shortage.
TEST(DosPrograms, StreamLongLinesOrReportTheShortage)
{
    std::vector<dos_case> cases;
    // Stands before the long line in the cases that must run short, so that there is finished
    // output ahead of the failure.
    const std::string records = "0 Home\r\n~\r\n3 B\r\nmilk\r\nbread\r\neggs\r\n1 7\r\nab\r\nbuy milk\r\n~\r\n";
    const std::string long_text(60000, 't');
    // A note and a category line are far longer than the texts that fail below, yet no shortage is
    // allowed for them: they must be passed on piece by piece.
    cases.push_back(conversion_case("a note of 300,000 characters",
                                    records + "1 A\r\nx\r\ny\r\nz\r\n2 3\r\nab-\r\n" + std::string(300000, 'n') + "\r\n~\r\n"));
    cases.push_back(conversion_case("a category line of 100,000 characters", "0 " + std::string(100000, 'c') + "\r\n" + records));
    // The longest lines that the README says each tool takes.
    const std::string text_of_16000(16000, 't');
    // The three texts belong to one record and make 48,000 characters together, so this tries
    // their sum, while the next case puts nearly the same amount into a single text.
    cases.push_back(conversion_case("three texts of 16,000 characters", records + "1 A\r\n" + text_of_16000 + "\r\n" +
                                                                          text_of_16000 + "\r\n" + text_of_16000 +
                                                                          "\r\n2 3\r\nab-\r\n~\r\n"));
    // 50,000 characters must fit and 60,000 must not. The pair brackets the limit, so a change in
    // vaskel's use of memory that moves it past either end fails one of the two.
    cases.push_back(conversion_case("a text of 50,000 characters",
                                    records + "1 A\r\n" + std::string(50000, 't') + "\r\ny\r\nz\r\n2 3\r\nab-\r\n~\r\n"));
    {
        dos_case c = conversion_case("a text of 60,000 characters",
                                     records + "1 A\r\n" + long_text + "\r\ny\r\nz\r\n2 3\r\nab-\r\n~\r\n");
        // The size is that of the conversion of the records before the long one, work already
        // complete when the shortage comes.
        c.short_of_memory = shortage{vaskel_out_of_memory, "NEW.CSV", model::conversion(records).size()};
        // Here the shortage is demanded, not merely allowed as for the bad inputs: a full
        // conversion would be a failure of the test.
        c.must_run_short = true;
        cases.push_back(c);
    }
    // A category line and one ordinary item, listed ahead of the long line in each case below.
    const std::string items = tables::ten_categories() + "\r\nd,2,0,t1,t2,t3,7,1,0,buy milk\t\r\n";
    cases.push_back(listing_case("notes of 300,000 characters", items + "a,1,1,x,y,z,0,5,14," + std::string(300000, 'n') + "\r\n"));
    // A text inside an item and a line with no fields at all are each tried at 45,000 characters,
    // which must fit, and at 60,000, which must not, since both kinds have to be held.
    cases.push_back(listing_case("a text of 45,000 characters", items + "a,1,1," + std::string(45000, 't') + ",y,z,0,5,14,n\r\n"));
    cases.push_back(listing_case("a line of 45,000 characters without fields", items + std::string(45000, 't') + "\r\n"));
    {
        dos_case c = listing_case("a text of 60,000 characters", items + "a,1,1," + long_text + ",y,z,0,5,14,n\r\n");
        // Measured on the items before the long line, whose listing comes first. The second member
        // is empty because the output goes to standard output and not to a file of its own.
        c.short_of_memory = shortage{"cannot list ITEMS.CSV: out of memory\r\n", "", model::listing(items).size()};
        c.must_run_short = true;
        cases.push_back(c);
        dos_case no_fields = listing_case("a line of 60,000 characters without fields", items + long_text + "\r\n");
        no_fields.short_of_memory = c.short_of_memory;
        no_fields.must_run_short = true;
        cases.push_back(no_fields);
    }
    dosbox_run("long_lines").run(cases);
}

// Naming the old file as the new one must be refused however it is spelled; otherwise opening the
// new file would empty the old one before it was read.
TEST(DosPrograms, KnowTheSameFileInEverySpelling)
{
    std::vector<dos_case> cases;
    for (const std::string spelling : {"TODO.TXT", "todo.txt", ".\\TODO.TXT", "C:TODO.TXT", "@\\TODO.TXT", "SUB\\..\\TODO.TXT",
                                       "./todo.txt", "sub/../Todo.Txt", "@\\SUB\\.\\..\\TODO.TXT"}) {
        dos_case c{.what = "the old file as " + spelling, .program = "VASKEL", .arguments = "TODO.TXT " + spelling, .output = "-", .inputs = {{"TODO.TXT", small_list}}, .folders = {"SUB"}, .status = 1, .out = "", .err = "Can't open newfile: same file as oldfile"};
        cases.push_back(c);
    }
    // DOS opens TODO. as TODO, and SUB.\OLD.TXT as SUB\OLD.TXT.
    for (const auto& [old_name, new_name] : std::vector<std::pair<std::string, std::string>>{
             {"TODO", "TODO."},
             {"todo", "TODO."},
             {"TODO.", "TODO"},
             {"todo.", "Todo."},
             {"TODO", "C:TODO."},
             {"C:TODO.", "TODO"},
             {"TODO", ".\\todo."},
             {".\\TODO.", "TODO"},
             {"TODO", "SUB\\..\\TODO."},
             {"TODO", "SUB.\\..\\TODO"},
             {"TODO.", "@\\TODO"},
             {"TODOLIST", "todolistx."},
             {"SUB\\OLD.TXT", "SUB.\\OLD.TXT"},
             {"sub.\\old.txt", "SUB\\OLD.TXT"},
             {"SUB\\OLD.TXT", "C:SUB.\\old.txt"},
             {".\\SUB.\\OLD.TXT", "SUB\\OLD.TXT"},
             {"SUB\\OLD.TXT", "SUB.\\..\\SUB.\\OLD.TXT"},
             {"SUB\\TODO", "sub.\\todo."},
             {"SUB.\\TODO.", "@\\SUB\\TODO"},
         }) {
        dos_case c{.what = "the old file " + old_name + " as " + new_name, .program = "VASKEL", .arguments = old_name + " " + new_name, .output = "-", .inputs = {{"TODO", small_list}, {"TODOLIST", small_list}, {"SUB/OLD.TXT", small_list}, {"SUB/TODO", small_list}}, .folders = {}, .status = 1, .out = "", .err = "Can't open newfile: same file as oldfile"};
        cases.push_back(c);
    }
    {
        dos_case c{.what = "a name longer than DOS keeps", .program = "VASKEL", .arguments = "TODOLIST.TXT TODOLISTX.TXT", .output = "-", .inputs = {{"TODOLIST.TXT", small_list}}, .folders = {}, .status = 1, .out = "", .err = "Can't open newfile: same file as oldfile"};
        cases.push_back(c);
        // The counterpart to the refusals: equal last parts in different folders are different
        // files, and the conversion must go through. A check of the last part alone would fail
        // here.
        dos_case other = conversion_case("another file of the same name elsewhere", small_list);
        other.arguments = "OLD.TXT SUB\\OLD.TXT";
        other.folders = {"SUB"};
        other.written = {{"SUB/OLD.TXT", model::conversion(small_list)}};
        cases.push_back(other);
    }
    {
        // DOS cannot tell that standard output is the file listed: the
        // listing goes after the file as it was, once.  Under DOSBox a
        // file of a few KiB read to its end as it grew ended all the same;
        // one of 56 KB grew without end.
        std::string csv;
        for (int copy = 0; copy < 200; ++copy)
            csv += read_file(SOURCE_DIR "/tests/data/todo.csv");
        dos_case c = listing_case("a listing added to the end of its own file", csv);
        // The leading plus appends the output to the file instead of replacing it.
        c.output = "+ITEMS.CSV";
        // Must come before the next line clears out: the file is expected to hold its old bytes
        // followed by the listing, and standard output itself then shows nothing.
        c.written = {{"ITEMS.CSV", csv + c.out}};
        c.out = "";
        cases.push_back(c);
    }
    dosbox_run("same_file").run(cases);
}

// DOS cannot tell that C:\C0001 and E:\C0001 are one folder: an existing
// new file on another drive than the old one is written aside, and takes
// its name only once the conversion is whole.
TEST(DosPrograms, KeepTheOldFileUnderTwoDriveLetters)
{
    // The list comes to 19 + 1,000 x 47 = 47,019 bytes, so a run that emptied the old file before
    // reading it through would come out visibly short.
    std::string list = "0 Home\r\n1 Work\r\n~\r\n";
    for (int record = 0; record < 1000; ++record)
        list += "1 B\r\nmilk\r\nbread\r\neggs\r\n1 7\r\nab-\r\nbuy milk\r\n~\r\n";
    const std::string converted = model::conversion(list);
    const std::string kept = "d,2,0,x,y,z,7,1,0,\r\n";
    std::vector<dos_case> cases;
    // The # stands for the same case folder reached through drive E. Unlike the spellings on one
    // drive, these runs are not refused: even when the new name is the old file, the whole
    // conversion must end up under it.
    for (const auto& [what, arguments, written] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"the old file through drive E", "OLD.TXT #\\OLD.TXT", "OLD.TXT"},
             {"the old file through drive E, from there", "#\\OLD.TXT OLD.TXT", "OLD.TXT"},
             {"the old file through drive E, in lower case", "old.txt #\\sub\\..\\old.txt", "OLD.TXT"},
             {"another file through drive E", "OLD.TXT #\\SUB\\NEW.CSV", "SUB/NEW.CSV"},
             {"a new file through drive E", "OLD.TXT #\\NEW.CSV", "NEW.CSV"},
         }) {
        // SUB/NEW.CSV is laid down for every row. It gives the fourth row an existing file to
        // replace and makes sure that SUB exists for the path through sub\.. in the third.
        dos_case c{.what = what, .program = "VASKEL", .arguments = arguments, .output = "-", .inputs = {{"OLD.TXT", list}, {"SUB/NEW.CSV", kept}}};
        c.written = {{written, converted}};
        cases.push_back(c);
    }
    // A run that fails leaves the file of the name as it was, and no
    // file aside.
    const std::string too_long = small_list + "1 A\r\n" + std::string(60000, 't') + "\r\ny\r\nz\r\n2 3\r\nab-\r\n~\r\n";
    for (const std::string arguments : {"OLD.TXT #\\OLD.TXT", "OLD.TXT #\\SUB\\NEW.CSV"}) {
        dos_case c{.what = "a run short of memory", .program = "VASKEL", .arguments = arguments, .output = "-", .inputs = {{"OLD.TXT", too_long}, {"SUB/NEW.CSV", kept}}, .folders = {}, .status = 1, .out = "", .err = vaskel_out_of_memory};
        cases.push_back(c);
    }
    // A new file that cannot be written fails before the run, as it
    // does in place.
    {
        // LIST.TXT is already on the read-only drive, so this is an existing file on another
        // drive, the very case that is written aside. The error must still be the one for opening,
        // not one for writing.
        dos_case c{.what = "onto a drive that cannot be written", .program = "VASKEL", .arguments = "OLD.TXT D:\\LIST.TXT", .output = "-", .inputs = {{"OLD.TXT", list}}, .folders = {}, .status = 1, .out = "", .err = "Can't open newfile"};
        cases.push_back(c);
    }
    dosbox_run run("two_drives");
    // The read-only drive has to be filled before run starts DOSBox; the programs cannot put
    // anything there themselves.
    run.put_on_read_only_drive({"LIST.TXT", small_list});
    run.run(cases);
}

TEST(DosPrograms, TreatDevicesAsDevicesElsewhere)
{
    std::vector<dos_case> cases;
    // DOS takes a device name as the device whatever folder or extension goes with it, so NUL.TXT
    // and SUB\NUL make no file. The conversion succeeds and nothing is listed as written.
    for (const std::string device : {"NUL", "NUL.TXT", "C:\\NUL", "SUB\\NUL", "nul", "PRN", "LPT1"}) {
        dos_case c{.what = "converted to " + device, .program = "VASKEL", .arguments = "OLD.TXT " + device, .output = "-", .inputs = {{"OLD.TXT", small_list}}, .folders = {"SUB"}};
        cases.push_back(c);
    }
    // DOSBox's serial ports fail every write.
    for (const std::string device : {"COM1", "AUX"}) {
        dos_case c{.what = "converted to " + device, .program = "VASKEL", .arguments = "OLD.TXT " + device, .output = "-", .inputs = {{"OLD.TXT", small_list}}, .folders = {}, .status = 1, .out = "", .err = "Can't write newfile"};
        cases.push_back(c);
    }
    for (const std::string device : {"NUL", "PRN"}) {
        dos_case c = listing_case("listed to " + device, model::conversion(small_list));
        c.output = device;
        // The listing goes to the device, so nothing is left to expect on standard output.
        c.out.clear();
        cases.push_back(c);
    }
    {
        dos_case c = listing_case("listed to COM1", model::conversion(small_list));
        c.output = "COM1";
        c.status = 1;
        c.err = "cannot write standard output\r\n";
        cases.push_back(c);
        // LBLLIST must report a lost listing with the same words and status as CSVLIST.
        dos_case labels{.what = "labels listed to COM1", .program = "LBLLIST", .arguments = "FILE", .output = "COM1", .inputs = {{"FILE", tables::with_field("x")}}, .folders = {}, .status = 1, .out = "", .err = "cannot write standard output\r\n"};
        cases.push_back(labels);
        // Each spelling of a device gets an empty label and the run succeeds. Reading CON would
        // wait for the keyboard, so a program that opened these as files could hang the test.
        dos_case devices{.what = "devices, which are not read", .program = "LBLLIST", .arguments = "NUL CON PRN AUX COM1 LPT1 NUL.TXT C:\\NUL SUB\\CON", .output = "-", .inputs = {}, .folders = {"SUB"}, .status = 0, .out = "NUL\t\r\nCON\t\r\nPRN\t\r\nAUX\t\r\nCOM1\t\r\nLPT1\t\r\nNUL.TXT\t\r\nC:\\NUL\t\r\nSUB\\CON\t\r\n"};
        cases.push_back(devices);
    }
    {
        dos_case c{.what = "converted onto a drive that cannot be written", .program = "VASKEL", .arguments = "OLD.TXT D:\\NEW.CSV", .output = "-", .inputs = {{"OLD.TXT", small_list}}, .folders = {}, .status = 1, .out = "", .err = "Can't open newfile"};
        cases.push_back(c);
        // Both names lead to a file that cannot be written, yet the message must be the one for
        // the same file: the comparison comes before the attempt to open for writing.
        dos_case same{.what = "converted over itself on a drive that cannot be written", .program = "VASKEL", .arguments = "D:\\LIST.TXT d:\\list.txt", .output = "-", .inputs = {}, .folders = {}, .status = 1, .out = "", .err = "Can't open newfile: same file as oldfile"};
        cases.push_back(same);
        // Reading needs no right to write. The expected listing matches LIST.CSV, which is placed
        // on the drive below from the same small_list.
        dos_case read{.what = "listed from a drive that cannot be written", .program = "CSVLIST", .arguments = "D:\\LIST.CSV", .output = "-", .inputs = {}, .folders = {}, .status = 0, .out = model::listing(model::conversion(small_list))};
        cases.push_back(read);
        dos_case critical{.what = "a critical error", .program = "INT24", .arguments = ""};
        critical.out = "the critical-error handler fails the call\r\n";
        cases.push_back(critical);
    }
    dosbox_run run("devices");
    run.put_on_read_only_drive({"LIST.TXT", small_list});
    run.put_on_read_only_drive({"LIST.CSV", model::conversion(small_list)});
    run.run(cases);
}

// A Ctrl-Break at each call of DOS that a small run of each program makes,
// brought about by RUN.EXE: the run ends with errorlevel 1, having written
// no more than it would have, and leaves no file but those it writes.  A
// break at the first call, which puts the program's handler in place,
// meets the handler it had from its parent, as on any DOS, so the breaks
// begin at the second.  Each series goes on past the run's last call, to
// see that every call was broken at.
TEST(DosPrograms, EndARunBrokenOffAsAFailure)
{
    // An upper bound on the calls one run may make. Each series becomes 79 cases, for calls 2 to
    // 80; if a program grows past the bound, a check below says so and this number must be raised.
    constexpr int most_calls = 80;
    const std::string before = "kept\r\n";
    std::vector<dos_case> series;
    {
        dos_case c = conversion_case("a conversion over a file", small_list);
        c.inputs.push_back({"NEW.CSV", before});
        series.push_back(c);
        // From another drive than the new file's, which may be written aside.
        dos_case other = c;
        other.what = "a conversion from another drive over a file";
        // The old file comes from the read-only drive, filled further down, so inputs is replaced
        // and holds only the new file.
        other.arguments = "D:\\OLD.TXT NEW.CSV";
        other.inputs = {{"NEW.CSV", before}};
        series.push_back(other);
        // And from the same folder under another drive letter.
        dos_case same_folder = c;
        same_folder.what = "a conversion over a file of the same folder under another drive letter";
        same_folder.arguments = "@\\OLD.TXT #\\NEW.CSV";
        series.push_back(same_folder);
    }
    series.push_back(listing_case("a listing", model::conversion(small_list)));
    {
        // Ends the label with a zero byte inside its field. The s suffix keeps that byte, which a
        // plain literal would drop.
        const auto labelled = [](const std::string& label) { return tables::with_field(label + "\0"s); };
        // One name found directly, one through a wildcard and one not found, so that breaks fall
        // into opening, searching and the handling of a missing file.
        dos_case c{.what = "labels of names and a wildcard", .program = "LBLLIST", .arguments = "LABEL.TXT *.LBL NONE", .output = "-", .inputs = {{"A.LBL", labelled("ONE")}, {"LABEL.TXT", labelled("TWO")}}, .folders = {}, .status = 0, .out = "LABEL.TXT\tTWO\r\nA.LBL\tONE\r\nNONE\t\r\n"};
        series.push_back(c);
    }
    std::vector<dos_case> cases;
    for (const auto& c : series) {
        for (int k = 2; k <= most_calls; ++k) {
            // Only the description and the call to break at differ from the series' case; the
            // expectations stay those of an unbroken run, which a case whose break comes too late
            // must meet.
            dos_case broken = c;
            broken.what += ", broken off at call " + std::to_string(k);
            broken.break_at = k;
            cases.push_back(broken);
        }
    }
    dosbox_run run("break");
    run.put_on_read_only_drive({"OLD.TXT", small_list});
    run.run(cases);
    // The search below finds each series by its place in the list, so a missing end would shift
    // the rest or step outside the list. ASSERT stops the test here instead.
    ASSERT_EQ(run.ends().size(), cases.size());
    for (std::size_t s = 0; s < series.size(); ++s) {
        SCOPED_TRACE(series[s].what);
        // Ends come in the order of cases, 79 to a series: series 0 begins at 0, series 1 at 79,
        // series 2 at 158.
        const auto first = run.ends().begin() + static_cast<std::ptrdiff_t>(s * (most_calls - 1));
        const auto last = first + (most_calls - 1);
        // The first run that finished without a break marks the end of the program's calls: its
        // break was set for a call that the run did not reach.
        const auto unbroken = std::find_if(first, last, [](const case_end& end) { return !end.broken; });
        EXPECT_NE(unbroken, first) << "no break came";
        EXPECT_NE(unbroken, last) << "the run makes more than " << most_calls << " calls, more than are broken at";
        // Once a break lies beyond the last call, each later one must too. A broken run after an
        // unbroken one would mean that the number of calls varies between runs.
        EXPECT_TRUE(std::none_of(unbroken, last, [](const case_end& end) { return end.broken; }))
            << "a break came after a call that made none";
        // The breaks start at call 2, hence the one added. If the runs for calls 2 to 21 are
        // broken, unbroken - first is 20 and the program makes 21 calls.
        std::cout << series[s].what << ": " << (unbroken - first) + 1 << " calls of DOS\n";
    }
}

TEST(DosPrograms, ExpandWildcardsInLbllistOnly)
{
    const auto labelled = [](const std::string& label) { return tables::with_field(label + "\0"s); };
    // B.LBL is given before A.LBL, yet the expected listings have A first, so the order checked is
    // that of the search and not that of creation.
    const std::vector<case_file> files = {{"B.LBL", labelled("TWO")},     {"A.LBL", labelled("ONE")},
                                          {"OTHER.TXT", labelled("NOT")}, {"SUB/C.LBL", labelled("THREE")},
                                          {"SUB/D.TXT", labelled("FOUR")}};
    std::vector<dos_case> cases;
    cases.push_back({.what = "one wildcard", .program = "LBLLIST", .arguments = "*.LBL", .output = "-", .inputs = files, .folders = {"SUB/INNER"}, .status = 0, .out = "A.LBL\tONE\r\nB.LBL\tTWO\r\n"});
    // DOSBox finds folders first, then names in the order of their short
    // names; DIR, which COMMAND.COM lists in the order DOS finds them,
    // shows it.
    cases.push_back({.what = "wildcards in the order DOS finds them, with names", .program = "LBLLIST", .arguments = "?.LBL OTHER.TXT SUB\\*.* sub\\c.*", .output = "-", .inputs = files, .folders = {"SUB/INNER"}, .status = 0, .out = "A.LBL\tONE\r\nB.LBL\tTWO\r\nOTHER.TXT\tNOT\r\nSUB\\INNER\t\r\nSUB\\C.LBL\tTHREE\r\nSUB\\D.TXT\tFOUR\r\n"
                     "sub\\C.LBL\tTHREE\r\n"});
    cases.push_back({.what = "the order DOS finds them in", .program = "Z:\\COMMAND.COM", .arguments = "/C DIR /B SUB\\*.*", .output = "-", .inputs = files, .folders = {"SUB/INNER"}, .status = 0, .out = "INNER\r\nC.LBL\r\nD.TXT\r\n"});
    // The drive and folder before the pattern are kept as typed, in front of each match.
    cases.push_back({.what = "a drive in a wildcard", .program = "LBLLIST", .arguments = "C:*.LBL c:sub\\*.LBL", .output = "-", .inputs = files, .folders = {}, .status = 0, .out = "C:A.LBL\tONE\r\nC:B.LBL\tTWO\r\nc:sub\\C.LBL\tTHREE\r\n"});
    // A pattern without a match is listed as it stands with an empty label, like a missing name,
    // and the status stays 0.
    cases.push_back({.what = "a wildcard that matches nothing", .program = "LBLLIST", .arguments = "*.NON C:NONE?", .output = "-", .inputs = files, .folders = {}, .status = 0, .out = "*.NON\t\r\nC:NONE?\t\r\n"});
    // Quotes group a name with a space and are then removed; a quote after a backslash is kept as
    // a character of the name. The last two name no file, so their labels are empty.
    cases.push_back({.what = "arguments in quotes", .program = "LBLLIST", .arguments = "\"A.LBL\" \"SPACE D\" X\\\"Y", .output = "-", .inputs = files, .folders = {}, .status = 0, .out = "A.LBL\tONE\r\nSPACE D\t\r\nX\"Y\t\r\n"});
    cases.push_back({.what = "vaskel takes *.TXT as one name", .program = "VASKEL", .arguments = "*.TXT", .output = "-", .inputs = files, .folders = {}, .status = 1, .out = "", .err = usage});
    // Expanding the pattern would give three arguments and so the usage text. The error on opening
    // the new file shows that vaskel received the pattern itself.
    cases.push_back({.what = "vaskel takes *.CSV as a name", .program = "VASKEL", .arguments = "OTHER.TXT *.LBL", .output = "-", .inputs = files, .folders = {}, .status = 1, .out = "", .err = "Can't open newfile"});
    // Likewise, two matches would make CSVLIST print its usage text; instead it tries to open the
    // pattern as a name.
    cases.push_back({.what = "csvlist takes *.LBL as a name", .program = "CSVLIST", .arguments = "*.LBL", .output = "-", .inputs = files, .folders = {}, .status = 1, .out = "", .err = "cannot open *.LBL\r\n"});
    dosbox_run("wildcards").run(cases);
}

// The names of 3,000 files and two folders, each listed as it is found,
// with no list of them held: in DOSBox's order, as DIR shows it.
TEST(DosPrograms, ListThousandsOfWildcardMatchesInTheOrderDosFindsThem)
{
    std::vector<case_file> files;
    std::string found = "DIRA\r\nDIRB\r\n";
    std::string listed = "C:\\C0001\\MANY\\DIRA\t\r\nC:\\C0001\\MANY\\DIRB\t\r\n";
    for (int i = 1; i <= 3000; ++i) {
        std::string number = std::to_string(i);
        // Pads to four digits, so 1 becomes 0001 and the order of names is the order of numbers.
        // The count must stay below 10,000: with a fifth digit the unsigned 4 - size would wrap
        // round.
        number.insert(0, 4 - number.size(), '0');
        const std::string name = "F" + number + ".LBL";
        const std::string label = "LABEL " + number;
        files.push_back({"MANY/" + name, tables::with_field(label + "\0"s)});
        found += name + "\r\n";
        listed += "C:\\C0001\\MANY\\" + name + "\t" + label + "\r\n";
    }
    // The files are made in the opposite order.
    std::reverse(files.begin(), files.end());
    std::vector<dos_case> cases;
    cases.push_back({.what = "3,000 matches", .program = "LBLLIST", .arguments = "@\\MANY\\*.*", .output = "-", .inputs = files, .folders = {"MANY/DIRA", "MANY/DIRB"}, .status = 0, .out = listed});
    // This case and the next lay down no files: they look into C:\C0001, the folder of the first
    // case, so that case must stay first and its files must remain while these run.
    cases.push_back({.what = "the order DOS finds them in", .program = "Z:\\COMMAND.COM", .arguments = "/C DIR /B C:\\C0001\\MANY\\*.*", .output = "-", .inputs = {}, .folders = {}, .status = 0, .out = found});
    cases.push_back({.what = "one match", .program = "LBLLIST", .arguments = "C:\\C0001\\MANY\\F0001.*", .output = "-", .inputs = {}, .folders = {}, .status = 0, .out = "C:\\C0001\\MANY\\F0001.LBL\tLABEL 0001\r\n"});
    dosbox_run run("many_matches");
    run.run(cases);
    // Where the tools tell their memory, 3,000 matches take what one does.
    const auto& ends = run.ends();
    // The memory figures are optional, so the comparison is made only where both runs report them.
    // Index 0 is the run with thousands of matches and index 2 the one with a single match; index
    // 1 is DIR.
    if (dosbox_run::reports_memory() && ends[0].memory && ends[2].memory) {
        // Equal heaps show that memory does not grow with the number of matches, which a list of
        // names kept for sorting would make it do.
        EXPECT_EQ(ends[0].memory->heap, ends[2].memory->heap);
    }
}

// A step of a search that fails (FAILFIND.EXE fails the k-th call of
// function 4Eh or 4Fh with the error of a critical error answered "fail")
// ends the names of that argument, and the run with errorlevel 1 once the
// other arguments are listed.  A*.LBL's search takes three steps: A.LBL,
// AB.LBL and the end of the names; X*.LBL's one, which finds none.
TEST(DosPrograms, EndASearchThatFailsWithErrorlevel1)
{
    const auto labelled = [](const std::string& label) { return tables::with_field(label + "\0"s); };
    const std::vector<case_file> files = {{"A.LBL", labelled("ONE")}, {"AB.LBL", labelled("TWO")}, {"OTHER.TXT", labelled("NOT")}};
    const std::string failed = "cannot list every match of A*.LBL\r\n";
    // Expected in each row whichever step fails: a failed search must not keep the later arguments
    // from being listed.
    const std::string other = "OTHER.TXT\tNOT\r\nX*.LBL\t\r\n";
    struct row {
        int step;
        std::string out;
        std::string err;
        int status;
    };
    // Steps 1 to 3 belong to A*.LBL. Failing the first leaves the pattern itself with an empty
    // label, failing the second keeps A.LBL, and failing the third still lists both names but must
    // be reported, as DOS had not yet said that they were all. Step 5 is beyond the four steps
    // made, so nothing fails and the status is 0.
    const std::vector<row> rows = {
        {1, "A*.LBL\t\r\n" + other, failed, 1},
        {2, "A.LBL\tONE\r\n" + other, failed, 1},
        {3, "A.LBL\tONE\r\nAB.LBL\tTWO\r\n" + other, failed, 1},
        // X*.LBL's find first, which would match nothing.
        {4, "A.LBL\tONE\r\nAB.LBL\tTWO\r\n" + other, "cannot list every match of X*.LBL\r\n", 1},
        {5, "A.LBL\tONE\r\nAB.LBL\tTWO\r\n" + other, "", 0},
    };
    std::vector<dos_case> cases;
    // FAILFIND takes the step first, then the program to start and that program's own arguments.
    // The leading backslash finds LBLLIST.EXE in the root, as the cases run in folders of their
    // own.
    for (const auto& r : rows)
        cases.push_back({.what = "step " + std::to_string(r.step) + " failed", .program = "FAILFIND", .arguments = std::to_string(r.step) + " \\LBLLIST.EXE A*.LBL OTHER.TXT X*.LBL", .output = "-", .inputs = files, .folders = {}, .status = r.status, .out = r.out, .err = r.err});
    dosbox_run("failed_search").run(cases);
}

// A handle that the parent closed before the start is taken as Linux takes
// a closed descriptor: the null device stands in for it, into which a
// write fails, so that a listing lost is told; a closed standard error
// loses the messages but not the errorlevel.
TEST(DosPrograms, TakeAHandleClosedAtTheStartAsLinuxTakesAClosedDescriptor)
{
    const std::string cannot_write = "cannot write standard output\r\n";
    std::vector<dos_case> cases;
    for (const int handle : {0, 1, 2}) {
        const std::string closed = " with handle " + std::to_string(handle) + " closed";
        dos_case converted = conversion_case("converted" + closed, small_list);
        dos_case listed = listing_case("listed" + closed, model::conversion(small_list));
        dos_case labelled = label_case("labelled" + closed, tables::with_field("x"));
        dos_case missing{.what = "a missing file listed" + closed, .program = "CSVLIST", .arguments = "MISSING.CSV", .output = "-", .inputs = {}, .folders = {}, .status = 1, .out = "", .err = "cannot open MISSING.CSV\r\n"};
        dos_case nothing{.what = "no names labelled" + closed, .program = "LBLLIST", .arguments = ""};
        // Only a closed standard output changes what is expected, and only for the runs that write
        // to it. The conversion writes to its own file, the missing file fails before any listing,
        // and without names there is nothing to write.
        if (handle == 1) {
            // The loop goes over pointers so that the changes reach the cases themselves, which
            // are copied into the list only afterwards.
            for (dos_case* c : {&listed, &labelled}) {
                c->out.clear();
                c->status = 1;
                c->err = cannot_write;
            }
        }
        for (dos_case* c : {&converted, &listed, &labelled, &missing, &nothing}) {
            c->closed_handle = handle;
            cases.push_back(*c);
        }
    }
    dosbox_run("closed_handles").run(cases);
}

// DOSBox is a 386 or later, where every other test runs the programs; a
// start-up code that takes it for a 286 must refuse before the program's
// own code, leaving its files alone.
TEST(DosPrograms, RefuseAProcessorOlderThanA386)
{
    const std::string needs_386 = "This program needs a 386 or later processor.\r\n";
    std::vector<dos_case> cases;
    cases.push_back({.what = "no arguments", .program = "AS286", .arguments = "", .output = "-", .inputs = {}, .folders = {}, .status = 1, .out = "", .err = needs_386});
    // OUT.LST is there and empty because the redirection creates it before the program starts.
    // NEW.CSV is not among the written files, as the refusal must come before any file is opened.
    cases.push_back({.what = "a file named, output to a file", .program = "AS286", .arguments = "OLD.TXT NEW.CSV", .output = "OUT.LST", .inputs = {{"OLD.TXT", small_list}}, .folders = {}, .status = 1, .out = "", .err = needs_386, .written = {{"OUT.LST", ""}}});
    dosbox_run("processor").run(cases);
}

} // namespace
} // namespace todo
