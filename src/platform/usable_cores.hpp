// How many of the machine's cores this process may run on: the second form's default number of
// workers.
#pragma once

#include <cstddef>

namespace veldrix::platform {

// At least 1.
std::size_t usable_cores();

}  // namespace veldrix::platform
