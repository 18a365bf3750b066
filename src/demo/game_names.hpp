// The names the report and --json give a header's values: the game a demo is of, its skill and
// the colour of each player.
#pragma once

#include <cstdint>
#include <string_view>

#include "demo/demo_header.hpp"

namespace veldrix::demo {

// "Doom" for an episode past the first, "Doom 2" for a map past 9, else "Doom, or Doom 2".
std::string_view game_name(const DemoHeader& header);
// The name of skill 1 to 5, as the skill is shown; "Unknown" for any other.
std::string_view skill_name(std::int64_t skill_number);
// The colour of player 0 to 3 (0-based); "Unknown" for any other.
std::string_view player_colour(std::int64_t player);

}  // namespace veldrix::demo
