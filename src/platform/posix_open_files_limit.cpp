/*
 * Raises the process's soft limit on open descriptors to the hard limit where the system allows
 * it, and returns the limit then in force.
 */
#include <sys/resource.h>

#include <limits>

#include "platform/open_files_limit.hpp"

namespace veldrix::platform {

std::size_t open_files_allowed() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 256;  // the smallest limit systems set
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    // A refused raise leaves limit untouched, so the old soft limit is returned.
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > std::numeric_limits<std::size_t>::max()) {
    return std::numeric_limits<std::size_t>::max();
  }
  return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace veldrix::platform
