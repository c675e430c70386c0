#pragma once
// What the tests that run the built programs share: where the programs
// are, and the helpers they call, by their short names.

#include <string>

#include "program_case.hpp"
#include "test_support.hpp"

namespace todo {

// The programs of this build; those of another can stand in for them
// (see run_program).
inline const std::string vaskel = VASKEL_PATH;
inline const std::string csvlist = CSVLIST_PATH;
inline const std::string lbllist = LBLLIST_PATH;

using test::read_file;
using test::run_program;
using test::same_bytes;
using test::scratch_dir;
namespace texts = cases::texts;

} // namespace todo
