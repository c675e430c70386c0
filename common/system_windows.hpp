#pragma once
// How the Windows system layer names a file to Windows' wide calls.

#include <array>
#include <cstddef>

namespace todo::sys {

// The longest path that Windows' wide calls take, with its terminating NUL.
inline constexpr std::size_t longest_path = 32768;
using path_buffer = std::array<wchar_t, longest_path>;

// `name`, read in the code page that the runtime reads names in, as a full
// path in the \\?\ form, to which no limit of MAX_PATH characters applies:
// the runtime opens longer names, so the same-file check must see them
// too.  Points into `full`, or is null when there is no such path.
const wchar_t* long_form(const char* name, path_buffer& wide, path_buffer& full);

} // namespace todo::sys
