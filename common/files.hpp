#pragma once

#include <cstdio>
#include <memory>

namespace todo {

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// An open file, closed when it goes out of scope.  Outputs are closed with
// close_output instead, which reports what the close lost.
using file_handle = std::unique_ptr<std::FILE, file_closer>;

// Flushes and closes an output; false if anything written to it was lost.
bool close_output(std::FILE* file);
inline bool close_output(file_handle& file)
{
    return close_output(file.release());
}

} // namespace todo
