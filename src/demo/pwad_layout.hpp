// The layout of a PWAD, as engines append one after a demo's end marker: "PWAD", the lump count
// and the directory's offset, then the lumps, then 16-byte directory entries (lump offset, lump
// size, 8-byte NUL-padded name). Every offset counts from the "P"; numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veldrix::demo {

inline constexpr std::uint8_t pwad_signature[] = {'P', 'W', 'A', 'D'};
inline constexpr std::size_t pwad_header_size = 12;
inline constexpr std::size_t pwad_entry_size = 16;
inline constexpr std::size_t lump_name_size = 8;

inline std::uint32_t little_endian_32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

}  // namespace veldrix::demo
