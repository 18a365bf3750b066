// The layout of a PWAD, as engines append one after a demo's end marker: "PWAD", the lump count
// and the directory's offset, then the lumps, then 16-byte directory entries (lump offset, lump
// size, 8-byte NUL-padded name). Every offset counts from the "P"; numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/little_endian.hpp"

namespace veldrix::demo {

inline constexpr std::uint8_t pwad_signature[] = {'P', 'W', 'A', 'D'};
inline constexpr std::size_t pwad_header_size = 12;
inline constexpr std::size_t pwad_entry_size = 16;
inline constexpr std::size_t lump_name_size = 8;

}  // namespace veldrix::demo
