// Demo files written out byte for byte, for the end-to-end tests to put on disk.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

namespace veldrix::testing {

// Header bytes: version, skill, episode, map, deathmatch, respawn, fast, no monsters, console
// player, four player-present bytes (as many as given).
inline std::string header_text(std::initializer_list<int> bytes) {
  std::string header;
  for (const int byte : bytes) header += static_cast<char>(byte);
  return header;
}

// A complete demo: the 13 header bytes, tics × 4 × players bytes of input, the end marker.
inline std::string demo_file(std::initializer_list<int> header, std::size_t tics) {
  std::string bytes = header_text(header);
  bytes.resize(13);
  std::size_t players = 0;
  for (std::size_t i = 9; i < 13; ++i) players += bytes[i] == 1;
  bytes.append(tics * 4 * players, '\0');
  bytes += static_cast<char>(128);
  return bytes;
}

}  // namespace veldrix::testing
