#include <windows.h>

#include <bit>
#include <cstdint>

#include "platform/usable_cores.hpp"

namespace veldrix::platform {

std::size_t usable_cores() {
  // The cores of the process's affinity mask (its processor group), else every core there is.
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) != 0) {
    const int count = std::popcount(static_cast<std::uint64_t>(process_mask));
    if (count > 0) return static_cast<std::size_t>(count);
  }
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  return system.dwNumberOfProcessors > 0 ? system.dwNumberOfProcessors : 1;
}

}  // namespace veldrix::platform
