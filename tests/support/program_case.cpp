/*
 * Builds the table of program runs, pairing a command line and the folder's contents beforehand
 * with the status, output and files required afterwards. Expected bytes come from the models, from
 * stored files or from hand-written rows. files_left works out the folder a case should end with
 * and files_below reads a real one into the same kind of map, so that a harness can compare the
 * two directly.
 */
#include "program_case.hpp"

#include "end_to_end_tables.hpp"
#include "models.hpp"
#include "test_support.hpp"

namespace todo::cases {

using namespace std::string_literals;
using test::read_file;

// A folder is stored with a trailing '/' and no bytes, which keeps it apart from an empty file of
// the same name.
std::map<std::string, std::string> files_below(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // generic_string puts '/' between the parts on every system, as the names in the cases
        // have it.
        const std::string name = entry.path().lexically_relative(folder).generic_string();
        found[entry.is_directory() ? name + "/" : name] = entry.is_directory() ? "" : read_file(entry.path());
    }
    return found;
}

// The order matters: inputs go in first and `written` last, so a file that the program changes
// replaces its input under the same name. An input that is not in `written` must come out
// unchanged.
std::map<std::string, std::string> files_left(const program_case& c)
{
    std::map<std::string, std::string> expected;
    for (const auto& sub : c.folders)
        expected[sub + "/"] = "";
    for (const auto& input : c.inputs) {
        for (auto parent = std::filesystem::path(input.name).parent_path(); !parent.empty(); parent = parent.parent_path())
            expected[parent.generic_string() + "/"] = "";
        expected[input.name] = input.bytes;
    }
    for (const auto& file : c.written)
        expected[file.name] = file.bytes;
    return expected;
}

// The status stays 0 and both standard streams stay empty, so a conversion must succeed without a
// message.
program_case conversion_case(std::string what, const std::string& old_data)
{
    program_case c{.what = std::move(what), .program = "VASKEL", .arguments = "OLD.TXT NEW.CSV"};
    c.inputs = {{"OLD.TXT", old_data}};
    c.written = {{"NEW.CSV", model::conversion(old_data)}};
    return c;
}

program_case listing_case(std::string what, const std::string& csv)
{
    program_case c{.what = std::move(what), .program = "CSVLIST", .arguments = "ITEMS.CSV"};
    c.inputs = {{"ITEMS.CSV", csv}};
    c.out = model::listing(csv);
    return c;
}

// The label goes through dos_encoding too, so a line feed inside it is expected as CR LF.
program_case label_case(std::string what, const std::string& file)
{
    program_case c{.what = std::move(what), .program = "LBLLIST", .arguments = "FILE"};
    c.inputs = {{"FILE", file}};
    c.out = "FILE\t" + model::dos_encoding(model::label(file)) + "\r\n";
    return c;
}

std::vector<program_case> end_to_end_cases(const std::string& csvlist_name)
{
    using namespace texts;
    std::vector<program_case> cases;
    const std::string example = read_file(SOURCE_DIR "/examples/todo.txt");
    {
        program_case c{.what = "the bundled example", .program = "VASKEL", .arguments = "TODO.TXT TODO.CSV"};
        c.inputs = {{"TODO.TXT", example}};
        // The expected bytes are read from a stored file, not made by the model, so this case
        // holds even if model and program share a mistake.
        c.written = {{"TODO.CSV", read_file(SOURCE_DIR "/tests/data/todo.csv")}};
        cases.push_back(c);
        program_case listed{.what = "the bundled example's conversion", .program = "CSVLIST", .arguments = "TODO.CSV"};
        listed.inputs = {{"TODO.CSV", read_file(SOURCE_DIR "/tests/data/todo.csv")}};
        listed.out = read_file(SOURCE_DIR "/tests/data/todo.lst");
        cases.push_back(listed);
    }
    // vaskel takes exactly two arguments, so none, one and three must each bring the usage text
    // and status 1.
    for (const std::string arguments : {"", "A", "A B C"}) {
        program_case c{.what = "wrong argument count: " + (arguments.empty() ? "none"s : arguments), .program = "VASKEL", .arguments = arguments};
        c.status = 1;
        c.err = vaskel_usage;
        cases.push_back(c);
    }
    for (const std::string arguments : {"", "A B"}) {
        program_case c{.what = "wrong argument count: " + (arguments.empty() ? "none"s : arguments), .program = "CSVLIST", .arguments = arguments};
        c.status = 1;
        c.err = csvlist_usage(csvlist_name);
        cases.push_back(c);
    }
    {
        // NEW.CSV is in neither `inputs` nor `written`, so a run that fails on the old file must
        // not leave a new one behind.
        program_case c{.what = "old file missing", .program = "VASKEL", .arguments = "MISSING.TXT NEW.CSV", .output = "-", .inputs = {}, .folders = {}, .status = 1, .out = "", .err = cannot_open_oldfile};
        cases.push_back(c);
        // KEEP.CSV exists beforehand and is not in `written`, so it must keep its bytes: the
        // failure on the old file has to come before the new file is emptied.
        program_case folder{.what = "old file a folder", .program = "VASKEL", .arguments = "SUB KEEP.CSV", .output = "-", .inputs = {{"KEEP.CSV", "d,2,0,x,y,z,7,1,0,\r\n"}}, .folders = {"SUB"}, .status = 1, .out = "", .err = cannot_open_oldfile};
        cases.push_back(folder);
        program_case emptied = conversion_case("an existing new file emptied", "0 Home\r\n");
        // The conversion is only 10 bytes long ("a:Home", CR LF, CR LF), so anything left of the
        // 5000 old bytes would show.
        emptied.inputs.push_back({"NEW.CSV", std::string(5000, 'x')});
        cases.push_back(emptied);
        cases.push_back(conversion_case("a file of many blocks", tables::file_of_many_blocks()));
    }
    for (const auto& row : tables::listing_cases()) {
        program_case c{.what = row.name, .program = "CSVLIST", .arguments = "ITEMS.CSV"};
        c.inputs = {{"ITEMS.CSV", row.csv}};
        c.out = row.listing;
        cases.push_back(c);
    }
    {
        const auto file = tables::many_long_and_short_lines();
        program_case c{.what = "long lines and many lines", .program = "CSVLIST", .arguments = "BIG.CSV"};
        c.inputs = {{"BIG.CSV", file.csv}};
        c.out = file.listing;
        cases.push_back(c);
        program_case missing{.what = "file missing", .program = "CSVLIST", .arguments = "MISSING.CSV", .output = "-", .inputs = {}, .folders = {}, .status = 1, .out = "", .err = cannot_open("MISSING.CSV")};
        cases.push_back(missing);
        program_case folder{.what = "file a folder", .program = "CSVLIST", .arguments = "SUB", .output = "-", .inputs = {}, .folders = {"SUB"}, .status = 1, .out = "", .err = cannot_open("SUB")};
        cases.push_back(folder);
    }
    for (const auto& row : tables::label_cases()) {
        program_case c{.what = row.name, .program = "LBLLIST", .arguments = "FILE"};
        c.inputs = {{"FILE", row.file}};
        c.out = "FILE\t" + row.label + "\r\n";
        cases.push_back(c);
    }
    {
        // Without arguments lbllist must print nothing and still end with status 0.
        cases.push_back(program_case{"no arguments", "LBLLIST", ""});
        // Names without a readable label still get their line, with nothing after the tab, and the
        // status stays 0.
        program_case unreadable{.what = "files it cannot read", .program = "LBLLIST", .arguments = "MISSING SUB NUL", .output = "-", .inputs = {}, .folders = {"SUB"}, .status = 0, .out = "MISSING\t\r\nSUB\t\r\nNUL\t\r\n"};
        cases.push_back(unreadable);
        // 33 is the longest label there is, bytes 120 to 152.
        const std::string long_label(33, 'L');
        // LONG comes back between the others so that a label left over from the file before would
        // show in a shorter one. EMPTY starts with a NUL followed by 32 letters, none of which may
        // be printed.
        program_case several{.what = "several files in order", .program = "LBLLIST", .arguments = "LONG SHORT LONG EMPTY LONG MISSING"};
        several.inputs = {{"LONG", tables::with_field(long_label)},
                          {"SHORT", tables::with_field("abcdefghij")},
                          {"EMPTY", tables::with_field("\0"s + std::string(32, 'E'))}};
        several.out = "LONG\t" + long_label + "\r\nSHORT\tabcdefghij\r\nLONG\t" + long_label + "\r\nEMPTY\t\r\nLONG\t" +
                      long_label + "\r\nMISSING\t\r\n";
        cases.push_back(several);
    }
    // A line of 10,000 characters among a record's texts is more than
    // vaskel can hold on DOS.
    for (const auto& input : tables::bad_inputs()) {
        if (input.kind == tables::input_kind::null_device)
            continue;
        const std::string what = "bad input: "s + input.name;
        // Every kind but a plain file must fail to open. A folder is made as SUB; for the rest
        // INPUT is named but not created.
        const bool cannot_open_it = input.kind != tables::input_kind::file;
        const std::string name = input.kind == tables::input_kind::folder ? "SUB" : "INPUT";
        const std::vector<std::string> folders =
            input.kind == tables::input_kind::folder ? std::vector<std::string>{"SUB"} : std::vector<std::string>{};
        const std::vector<case_file> inputs =
            input.kind == tables::input_kind::file ? std::vector<case_file>{{"INPUT", input.data}} : std::vector<case_file>{};

        program_case converted{.what = what, .program = "VASKEL", .arguments = name + " NEW.CSV", .output = "-", .inputs = inputs, .folders = folders};
        if (cannot_open_it) {
            converted.status = 1;
            converted.err = cannot_open_oldfile;
        } else {
            // Even malformed data must convert with status 0, to just what the model makes of it.
            converted.written = {{"NEW.CSV", model::conversion(input.data)}};
            // With least_kept at 0, a run short of memory may leave NEW.CSV empty.
            converted.short_of_memory = shortage{vaskel_out_of_memory, "NEW.CSV", 0};
        }
        cases.push_back(converted);
        if (!cannot_open_it) {
            // The old file also serves as the new one. `written` stays empty, so INPUT must
            // survive with its bytes intact.
            program_case itself{.what = what + ", over itself", .program = "VASKEL", .arguments = "INPUT INPUT", .output = "-", .inputs = inputs, .folders = {}, .status = 1, .out = "", .err = same_file_as_oldfile};
            cases.push_back(itself);
        }
        program_case listed{.what = what, .program = "CSVLIST", .arguments = name, .output = "-", .inputs = inputs, .folders = folders};
        if (cannot_open_it) {
            listed.status = 1;
            listed.err = cannot_open(name);
        } else {
            listed.out = model::listing(input.data);
            // The 2 bytes are the CR LF that opens a listing, which must be out before memory may
            // run short.
            listed.short_of_memory = shortage{cannot_list_out_of_memory("INPUT"), "", 2};
        }
        cases.push_back(listed);
        // The name is given twice, so the second line must equal the first whatever reading the
        // file once has done.
        const std::string line = model::dos_encoding(name + "\t" + model::label(input.data) + "\n");
        program_case labelled{.what = what, .program = "LBLLIST", .arguments = name + " " + name, .output = "-", .inputs = inputs, .folders = folders, .status = 0, .out = line + line};
        cases.push_back(labelled);
    }
    return cases;
}

} // namespace todo::cases
