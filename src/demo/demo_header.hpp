// What a demo's header says, decoded, with the playing time and what its footer tells.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veldrix::demo {

struct DemoHeader {
  std::optional<std::int16_t> version;  // absent in a Doom 1.2 header, which has no version byte
  std::int16_t episode = 0;
  std::int16_t mission = 0;
  std::int16_t skill_number = 0;  // the skill byte + 1, as the skill is shown
  std::int16_t respawn = 0;
  std::int16_t fast = 0;
  std::int16_t no_monsters = 0;
  std::int16_t console_player = 0;  // 0-based
  std::int16_t player_count = 0;
  std::int64_t tics = 0;
  std::int64_t seconds = 0;
  // The demo's format ("DSDA, Boom 2.02, complevel 9") when it has a line of its own.
  std::optional<std::string> format;
  std::optional<std::string> recorded_by;   // the footer's PORTNAME
  std::optional<std::string> command_line;  // the footer's CMDLINE
  // The deathmatch byte, in the formats that store one (a header no family claims counts none).
  std::optional<std::int16_t> deathmatch;
  std::vector<std::string> warnings;  // what the report warns of, in order
};

}  // namespace veldrix::demo
