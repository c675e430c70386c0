#include "common/messages.hpp"

#include <cstdlib>

#include "common/dos_text.hpp"
#include "common/system.hpp"

namespace todo {

void tell(const message& said, const char* name)
{
    // Nothing can be told of a message that cannot be written.
    static_cast<void>(write_dos_text(sys::standard_error, said.before));
    static_cast<void>(write_dos_text(sys::standard_error, name));
    static_cast<void>(write_dos_text(sys::standard_error, said.after));
}

void fail(const message& said, const char* name)
{
    tell(said, name);
    std::exit(EXIT_FAILURE);
}

} // namespace todo
