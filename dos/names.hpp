#pragma once
// DOS file names as the DOS system file compares them, as a plain function
// so that it is tested on any system.

#include <cstdint>
#include <string_view>

namespace todo::dos {

// A key of the file that a fully qualified DOS name ("C:\DIR\FILE.EXT", as
// int 21h function 60h gives it) names: the same for every spelling of
// the name, in any case, for a part longer than DOS keeps (eight
// characters and three after the dot), which DOS cuts to that length, and
// for a part that ends with the dot of an empty extension, which DOS
// drops.  Its top bit is clear.
std::uint64_t file_key(std::string_view true_name);

// A key of the drive of such a name: its first part ("C:"), or for a name
// on the network ("\\SERVER\SHARE\FILE") the server and share.  Drives
// that DOS resolves to one place (SUBST, JOIN) have one true name and so
// one key; two drives whose keys differ may still be one place, a network
// folder mapped twice, which nothing in DOS tells.
std::uint64_t drive_key(std::string_view true_name);

} // namespace todo::dos
