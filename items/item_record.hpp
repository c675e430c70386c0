#pragma once

#include <cstdint>
#include <string>

namespace todo {

// One to-do item, its fields in the order a 1.5 item line carries them.
// The notes are not held here: they stream from the 1.4 file to the 1.5
// file one line at a time.
struct item_record {
    std::int16_t category = 0;  // 0 to 9 from the category digit
    std::int16_t rank = 0;      // A = 1 ... Z = 26
    std::int16_t dash_flag = 0; // 0 or 1
    std::string text1;          // copied whole, whatever their length
    std::string text2;
    std::string text3;
    std::int16_t interval_count = 0;
    std::int16_t interval_unit = 0;
    std::int16_t mark = 0;      // the converter always writes 0
};

} // namespace todo
