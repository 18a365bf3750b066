// The pieces the Windows file and console layers cut a large transfer into: one ReadFile or
// WriteFile call is handed at most largest_transfer bytes.
#pragma once

#include <windows.h>

#include <cstddef>

namespace veldrix::platform {

inline constexpr std::size_t largest_transfer = 0x10000000;

// The piece of a transfer with left bytes to go that the next call is handed.
inline DWORD transfer_size(std::size_t left) {
  return static_cast<DWORD>(left < largest_transfer ? left : largest_transfer);
}

}  // namespace veldrix::platform
