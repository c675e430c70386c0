// Where the same-file check can always decide (Linux, Windows), the new
// file is written where it is named: nothing is ever written aside.

#include "common/system.hpp"

namespace todo::sys {

output_place place_of_output(const file_identity&, const file_identity&)
{
    return output_place::in_place;
}

int create_output(const char* name, output_place)
{
    return create_for_writing(name);
}

bool finish_output(int fd, bool)
{
    return close(fd);
}

} // namespace todo::sys
