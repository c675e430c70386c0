/*
 * Builds in memory the inputs of the end-to-end tests and, for the listings and labels, the output
 * expected for them. The tables are static objects made on the first call and returned by
 * reference, so their rows stay valid for later tests. The larger inputs come from loops and fixed
 * seeds rather than stored files, so repeated calls give the same bytes.
 */
#include "end_to_end_tables.hpp"

#include <random>

namespace todo::tables {
namespace {

using namespace std::string_literals;

// The standard fixes the numbers mt19937 gives for a seed, and only their low eight bits are used,
// so a failing input can be made again on another system.
std::string random_bytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(random() & 0xff);
    return bytes;
}

// Puts 10,000-character texts in different places: three category names, two texts of a record,
// and two notes, one of them ending in "~~".
std::string long_lines_file()
{
    const std::string long_line(10000, 'L');
    std::string data;
    for (int i = 0; i < 3; ++i)
        data += std::to_string(i) + " " + long_line + "\r\n";
    data += "~\r\n1 B\r\n" + long_line + "\r\n" + long_line + "\r\nt3\r\n1 5\r\nab-\r\n";
    data += long_line + "~~\r\n" + long_line + "\r\n~\r\n";
    return data;
}

} // namespace

std::string ten_categories()
{
    std::string lines;
    for (char c = 'a'; c < 'k'; ++c)
        lines += std::string(1, c) + ":Category\r\n";
    return lines;
}

std::string ten_listed_categories()
{
    std::string lines;
    // Upper case, because the listing turns the category letters of the file into capitals.
    for (char c = 'A'; c < 'K'; ++c)
        lines += std::string(1, c) + ":Category\r\n";
    return lines;
}

const std::vector<listing_case>& listing_cases()
{
    // The item rows show the mapping: "d,2,0,t1,t2,t3,7,1,0," is listed as
    // "D,2,t1,t2,t3,7,Days,-,". The third field is not printed itself but changes the second:
    // "a,1,1" gives "A,-26" where "a,1,0" gives "A,1". The 0x1A literal is split because the b
    // after it would be read as another hex digit.
    static const std::vector<listing_case> cases = {
        {"empty file prints one empty line", "", "\r\n"},
        {"only category lines", ten_categories(), "\r\n" + ten_listed_categories()},
        {"eleventh line printed as an empty line", ten_categories() + "not empty\r\n", "\r\n" + ten_listed_categories() + "\r\n"},
        {"items after the empty line",
         ten_categories() + "\r\nd,2,0,t1,t2,t3,7,1,0,buy milk\t\r\na,1,1,x,y,z,0,5,14,\r\n",
         "\r\n" + ten_listed_categories() + "\r\nD,2,t1,t2,t3,7,Days,-,buy milk\t\r\nA,-26,x,y,z,0,Always,N,\r\n"},
        {"last line without line end", ten_categories() + "\r\na,1,0,x,y,z,0,0,0,n", "\r\n" + ten_listed_categories() + "\r\nA,1,x,y,z,0,Non,-,n"},
        {"empty item line printed unchanged", ten_categories() + "\r\n\r\n", "\r\n" + ten_listed_categories() + "\r\n\r\n"},
        {"0x1A ends the data", "a:x\r\n\x1a" "b:y\r\n", "\r\nA:x\r\n"},
        {"bare line feeds and stray CRs", "a:x\nb:\ry\r\r\n", "\r\nA:x\r\nB:y\r\n"},
        {"empty category line", "\r\nb:y\r\n", "\r\n\r\nB:y\r\n"},
    };
    return cases;
}

long_listing many_long_and_short_lines()
{
    long_listing file{ten_categories() + "\r\n", "\r\n" + ten_listed_categories() + "\r\n"};
    const std::string long_note(5000, 'n');
    // Past 65,536 lines, so that a line counter of 16 bits would wrap.
    for (int i = 0; i < 70000; ++i) {
        // True for 0, 1000, 2000 and so on: 70 long lines, each with short ones after it, so
        // anything left over from a long line would show in the next.
        const bool long_line = i % 1000 == 0;
        file.csv += "c,5,0,x,y,z,1,1,0," + (long_line ? long_note : std::to_string(i)) + "\t\r\n";
        file.listing += "C,5,x,y,z,1,Days,-," + (long_line ? long_note : std::to_string(i)) + "\t\r\n";
    }
    return file;
}

std::string file_of_many_blocks()
{
    std::string old_data;
    for (int i = 0; i < 10; ++i)
        old_data += std::to_string(i) + " Category " + std::to_string(i) + "\r\n";
    old_data += "~\r\n";
    // The different remainders vary the record length, so line ends drift across block boundaries.
    // Record 8 has "8 I", the three texts, "2-8", "ab " and three notes that each end in eight x.
    for (int i = 0; i < 20000; ++i) {
        old_data += std::to_string(i % 10) + " " + static_cast<char>('A' + i % 26) + "\r\ntext one\r\ntwo\r\nthree\r\n";
        old_data += std::to_string(i % 6) + (i % 4 == 0 ? "-" : " ") + std::to_string(i) + "\r\nab" +
                    (i % 3 == 0 ? "-" : " ") + "\r\n";
        for (int n = 0; n < i % 5; ++n)
            old_data += "note ~~" + std::string(static_cast<std::size_t>(i % 37), 'x') + "\r\n";
        old_data += "~\r\n";
    }
    return old_data;
}

std::string with_field(const std::string& field)
{
    std::string head;
    // The piece is six bytes long, so twenty of them make exactly 120. The resize keeps the field
    // at offset 120 even if the piece is changed to another length.
    while (head.size() < 120)
        head += "ab\r\n\x1a\r";
    head.resize(120);
    return head + field;
}

const std::vector<label_case>& label_cases()
{
    // 26 letters and 7 digits, the longest label that is shown.
    static const std::string all_33 = "abcdefghijklmnopqrstuvwxyz0123456";
    // The s suffix keeps the NULs inside the literals; a plain literal would end at the first one
    // when made into a string.
    static const std::vector<label_case> cases = {
        {"empty file", "", ""},
        {"file of 120 bytes", with_field(""), ""},
        {"file of 121 bytes", with_field("x"), "x"},
        {"file of 130 bytes without NUL", with_field("abcdefghij"), "abcdefghij"},
        {"label ended by NUL", with_field("label\0rest of the field"s), "label"},
        {"field without NUL gives all 33 bytes", with_field(all_33 + "after the field"), all_33},
        {"field beginning with NUL", with_field("\0abc"s + std::string(40, 'z')), ""},
        {"line feed printed as CR LF", with_field("one\ntwo\0"s), "one\r\ntwo"},
        {"CR and 0x1A printed unchanged", with_field("a\rb\x1a" "c\0"s), "a\rb\x1a" "c"},
        {"high bytes printed unchanged", with_field("\xff\x80\0"s), "\xff\x80"},
    };
    return cases;
}

const std::vector<bad_input>& bad_inputs()
{
    // Only rows of input_kind::file use their data, so an empty string there means an empty file,
    // and in the other rows nothing.
    static const std::vector<bad_input> inputs = {
        {"missing file", input_kind::missing, ""},
        {"folder", input_kind::folder, ""},
        {"/dev/null", input_kind::null_device, ""},
        {"empty file", input_kind::file, ""},
        {"0x1A in the middle", input_kind::file, "0 Home\r\n~\r\n0 A\r\nt1\r\n\x1at2\r\nt3\r\n1 1\r\n\r\n~\r\n"},
        {"no line end at all", input_kind::file, "0 Home ~ 0 A t1 t2 t3 1 1 a,b,c,d,e,f,g,h,i,j"},
        {"10,000-character lines", input_kind::file, long_lines_file()},
        {"random bytes", input_kind::file, random_bytes(200000, 1)},
        {"random bytes with many line feeds", input_kind::file, [] {
             std::string bytes = random_bytes(200000, 2);
             // Since 7 leaves 1 when divided by 3, the three characters take turns: line feed at
             // 0, comma at 7, tilde at 14, line feed again at 21.
             for (std::size_t i = 0; i < bytes.size(); i += 7)
                 bytes[i] = i % 3 == 0 ? '\n' : (i % 3 == 1 ? ',' : '~');
             return bytes;
         }()},
    };
    return inputs;
}

} // namespace todo::tables
