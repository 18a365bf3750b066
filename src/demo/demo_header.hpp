// The demo file's header: 13 bytes, then 4 bytes per present player for every game tic, then
// the end marker.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace veldrix::demo {

inline constexpr std::size_t header_size = 13;
inline constexpr std::size_t rewritten_size = 9;  // version .. console player

enum HeaderOffset : std::size_t {
  version_byte = 0,
  skill_byte = 1,
  episode_byte = 2,
  map_byte = 3,
  deathmatch_byte = 4,
  respawn_byte = 5,
  fast_byte = 6,
  no_monsters_byte = 7,
  console_player_byte = 8,
  first_player_present_byte = 9,
};

inline constexpr std::size_t player_slots = 4;
inline constexpr std::int64_t bytes_per_player_tic = 4;
inline constexpr std::int64_t tics_per_second = 35;
inline constexpr std::uint8_t end_marker = 128;
// Headers from this version on belong to later engines with a longer layout.
inline constexpr std::uint8_t first_later_engine_version = 200;

using HeaderBytes = std::array<std::uint8_t, header_size>;

struct DemoHeader {
  std::int16_t version = 0;
  std::int16_t episode = 0;
  std::int16_t mission = 0;
  std::int16_t skill_number = 0;
  std::int16_t respawn = 0;
  std::int16_t fast = 0;
  std::int16_t no_monsters = 0;
  std::int16_t console_player = 0;
  std::int16_t player_count = 0;
  std::int64_t tics = 0;
  std::int64_t seconds = 0;
};

// How many of the four player-present bytes are exactly 1.
std::int16_t count_players(const HeaderBytes& header);

}  // namespace veldrix::demo
