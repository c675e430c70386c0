/*
 * Hands out argv's own pointers in order, wildcards unexpanded.
 */
#include "common/argument_names.hpp"

namespace todo::sys {

const char* argument_names::next()
{
    // At the end next_ stays put, so further calls give null.
    return next_ == end_ ? nullptr : *next_++;
}

} // namespace todo::sys
