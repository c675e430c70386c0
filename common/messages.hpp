#pragma once
// The messages that the programs write to standard error, and the end of a
// run that failed.

#include <string_view>

namespace todo {

// A message, written around a name (of a file, a pattern or the program)
// where it has one: `before`, the name, then `after`.  Its parts are
// pointers, not views, as the DOS programs keep the table in the few bytes
// their data has to spare.
struct message {
    const char* before;
    const char* after = "";
};

// Writes the message to standard error as DOS text, each part on its own,
// taking no memory, so that a shortage of it can be told too.
void tell(const message& said, std::string_view name = {});

// Tells the message and ends the run as failed.
[[noreturn]] void fail(const message& said, std::string_view name = {});

// Ends a run as failed, once its output is closed: with `lost` where not
// all of the output was written, else with `input_failure`, naming
// `input_name` (looked at only then), where the input failed.  Output
// lost matters most: the input's failure is told only where all that was
// done was written.
void fail_where_lost(bool written, const message& lost, bool input_failed, const message& input_failure,
                     const char* input_name = "");

} // namespace todo
