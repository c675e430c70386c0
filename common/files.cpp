/*
 * Closes outputs, releasing descriptors first so that their destructors close nothing twice.
 */
#include "common/files.hpp"

namespace todo {

bool close_output(descriptor& file)
{
    return sys::close(file.release());
}

bool close_output(descriptor& file, bool whole)
{
    return sys::finish_output(file.release(), whole);
}

bool close_standard_output(bool anything_written)
{
    // Close runs first, since failed_as_not_open() judges the last failed call.
    return sys::close(sys::standard_output) || (!anything_written && sys::failed_as_not_open());
}

} // namespace todo
