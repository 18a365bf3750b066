#include <sched.h>
#include <unistd.h>

#include "platform/usable_cores.hpp"

namespace veldrix::platform {

std::size_t usable_cores() {
  // The cores of the process's affinity mask (as taskset or a container's cpuset leave it), else
  // every core the system has.
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
    const int count = CPU_COUNT(&cores);
    if (count > 0) return static_cast<std::size_t>(count);
  }
  const long all = sysconf(_SC_NPROCESSORS_ONLN);
  return all > 0 ? static_cast<std::size_t>(all) : 1;
}

}  // namespace veldrix::platform
