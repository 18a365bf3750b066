/*
 * Looks up the names of the game, the skill and the player colour from plain decoded numbers and
 * compares each with a table of expected strings. The tables hold values just outside the valid
 * range as well, and a failing row prints its own numbers.
 */
#include "demo/game_names.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace veldrix::demo {
namespace {

TEST(GameNames, GameIsToldByTheEpisodeThenTheMap) {
  // An episode above 1 settles it first: 2 with map 12 is Doom although the map is above 9. With
  // episode 0 or 1, map 10 means Doom 2, and the rows with a map of 9 or less fit both games.
  const std::tuple<std::int16_t, std::int16_t, std::string_view> cases[] = {
      {2, 12, "Doom"},           {3, 1, "Doom"},    {1, 10, "Doom 2"},
      {1, 9, "Doom, or Doom 2"}, {0, 10, "Doom 2"}, {0, 0, "Doom, or Doom 2"}};
  for (const auto& [episode, mission, name] : cases) {
    DemoHeader header;
    header.episode = episode;
    header.mission = mission;
    EXPECT_EQ(game_name(header), name) << episode << " " << mission;
  }
}

TEST(GameNames, SkillsCountFromOneAndPlayersFromZeroAndTheRestAreUnknown) {
  // A skill of 256 can really arrive here: decoding adds one to the stored byte, so 255 becomes
  // 256.
  const std::pair<std::int64_t, std::string_view> skills[] = {{0, "Unknown"},
                                                              {1, "I'm Too Young To Die."},
                                                              {2, "Hey, Not Too Rough."},
                                                              {3, "Hurt Me Plenty."},
                                                              {4, "Ultra-Violence."},
                                                              {5, "Nightmare!"},
                                                              {6, "Unknown"},
                                                              {-1, "Unknown"},
                                                              {256, "Unknown"}};
  for (const auto& [skill, name] : skills) EXPECT_EQ(skill_name(skill), name) << skill;
  const std::pair<std::int64_t, std::string_view> players[] = {
      {-1, "Unknown"}, {0, "Green"}, {1, "Indigo"}, {2, "Brown"}, {3, "Red"}, {4, "Unknown"}};
  for (const auto& [player, colour] : players) EXPECT_EQ(player_colour(player), colour) << player;
}

}  // namespace
}  // namespace veldrix::demo
