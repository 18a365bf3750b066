/*
 * Sets no bound on open files, answering with size_t's largest value.
 */
#include <limits>

#include "platform/open_files_limit.hpp"

namespace veldrix::platform {

std::size_t open_files_allowed() {
  return std::numeric_limits<std::size_t>::max();
}

}  // namespace veldrix::platform
