// Demo files built byte for byte, for the tests at every level: as text for the end-to-end and
// fault tests to put on disk, as bytes for the in-memory files of the unit tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace veldrix::testing {

using Bytes = std::vector<std::uint8_t>;

// Header bytes, as many as given; for the 13-byte header: version, skill, episode, map,
// deathmatch, respawn, fast, no monsters, console player, four player-present bytes.
inline std::string header_text(std::initializer_list<int> bytes) {
  std::string header;
  for (const int byte : bytes) header += static_cast<char>(byte);
  return header;
}

// A complete demo with a 13-byte header (padded with 0 or cut to 13 bytes): the header, tics
// records of 4 bytes for each present player, the end marker.
inline std::string demo_file(std::string header, std::size_t tics) {
  header.resize(13);
  std::size_t players = 0;
  for (std::size_t i = 9; i < 13; ++i) players += header[i] == 1 ? 1 : 0;
  header.append(tics * 4 * players, '\0');
  header += static_cast<char>(0x80);
  return header;
}

inline std::string demo_file(std::initializer_list<int> header, std::size_t tics) {
  return demo_file(header_text(header), tics);
}

inline Bytes bytes_of(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

inline Bytes header_bytes(std::initializer_list<int> bytes) {
  return bytes_of(header_text(bytes));
}

inline Bytes demo_bytes(const Bytes& header, std::int64_t tics) {
  return bytes_of(
      demo_file(std::string(header.begin(), header.end()), static_cast<std::size_t>(tics)));
}

}  // namespace veldrix::testing
