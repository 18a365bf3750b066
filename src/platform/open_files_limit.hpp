// How many files this process may hold open at once: the second form keeps the demos it has in
// hand below it, so that a run of many jobs fails no open that a run of one would not.
#pragma once

#include <cstddef>

namespace veldrix::platform {

// Raises the process's own limit of open files to the most the system lets it have, and gives
// that limit; on Windows, whose handles have no such small limit, a number no run reaches.
std::size_t open_files_allowed();

}  // namespace veldrix::platform
