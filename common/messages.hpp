#pragma once
// The messages that the programs write to standard error, and the end of a
// run that failed.

namespace todo {

// A message, written around a name (of a file, a pattern or the program)
// where it has one: `before`, the name, then `after`.  Its parts, and the
// name, are pointers, not views: the DOS programs keep the table, and the
// calls of the messages, in the few bytes that their data and stack have
// to spare.
struct message {
    const char* before;
    const char* after = "";
};

// Writes the message to standard error as DOS text, each part on its own,
// taking no memory, so that a shortage of it can be told too.
void tell(const message& said, const char* name = "");

// Tells the message and ends the run as failed.
[[noreturn]] void fail(const message& said, const char* name = "");

// Ends a run as failed, once its output is closed: with `lost` where not
// all of the output was written, else with `input_failure`, naming
// `input_name` (looked at only then), where the input failed.  Output
// lost matters most: the input's failure is told only where all that was
// done was written.
inline void fail_where_lost(bool written, const message& lost, bool input_failed, const message& input_failure,
                            const char* input_name = "")
{
    if (!written)
        fail(lost);
    if (input_failed)
        fail(input_failure, input_name);
}

} // namespace todo
