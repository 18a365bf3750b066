/*
 * Turns decoded header numbers into display text. Skill and colour share one bounds-checked table
 * lookup, while the game is inferred from episode and map. The returned views point at static text
 * and stay valid for the whole run.
 */
#include "demo/game_names.hpp"

#include <array>

namespace veldrix::demo {

namespace {

constexpr std::array<std::string_view, 5> skill_names = {"I'm Too Young To Die.",
                                                         "Hey, Not Too Rough.", "Hurt Me Plenty.",
                                                         "Ultra-Violence.", "Nightmare!"};
constexpr std::array<std::string_view, 4> player_colours = {"Green", "Indigo", "Brown", "Red"};
constexpr std::string_view unknown_name = "Unknown";

template <std::size_t size>
std::string_view table_entry(const std::array<std::string_view, size>& table, std::int64_t index) {
  return index >= 0 && index < static_cast<std::int64_t>(size)
             ? table[static_cast<std::size_t>(index)]
             : unknown_name;
}

}  // namespace

std::string_view game_name(const DemoHeader& header) {
  // The episode decides first: episode 2 with map 12 gives Doom.
  if (header.episode > 1) return "Doom";
  if (header.mission > 9) return "Doom 2";
  return "Doom, or Doom 2";
}

std::string_view skill_name(std::int64_t skill_number) {
  // Skill 0 becomes index -1, which the lookup answers with Unknown.
  return table_entry(skill_names, skill_number - 1);
}

std::string_view player_colour(std::int64_t player) {
  return table_entry(player_colours, player);
}

}  // namespace veldrix::demo
