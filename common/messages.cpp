#include "common/messages.hpp"

#include <cstdlib>

#include "common/dos_text.hpp"
#include "common/system.hpp"

namespace todo {

void tell(const message& said, std::string_view name)
{
    // Nothing can be told of a message that cannot be written.
    static_cast<void>(write_dos_text(sys::standard_error, said.before));
    static_cast<void>(write_dos_text(sys::standard_error, name));
    static_cast<void>(write_dos_text(sys::standard_error, said.after));
}

void fail(const message& said, std::string_view name)
{
    tell(said, name);
    std::exit(EXIT_FAILURE);
}

void fail_where_lost(bool written, const message& lost, bool input_failed, const message& input_failure, const char* input_name)
{
    if (!written)
        fail(lost);
    if (input_failed)
        fail(input_failure, input_name);
}

} // namespace todo
