#include "demo/playing_time.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace veldrix::demo {
namespace {

TEST(PlayingTime, DivisionRoundsHalvesToEven) {
  const std::tuple<std::int64_t, std::int64_t, std::int64_t> cases[] = {
      {6, 4, 2},
      {10, 4, 2},
      {2, 4, 0},
      {14, 4, 4},
      {-4, 4, -1},
      {-2, 4, 0},
      {-6, 4, -2},
      {-14, 16, -1},
      {17, 35, 0},
      {18, 35, 1},
      {52, 35, 1},
      {53, 35, 2},
      {INT64_MAX, 4, INT64_MAX / 4 + 1},
      {INT64_MIN, 4, INT64_MIN / 4}};
  for (const auto& [numerator, denominator, quotient] : cases) {
    EXPECT_EQ(divide_rounding_half_even(numerator, denominator), quotient)
        << numerator << "/" << denominator;
  }
}

TEST(PlayingTime, TicsFromLength) {
  EXPECT_EQ(tics_from_length(14 + 4 * 700, 1), 700);
  EXPECT_EQ(tics_from_length(14 + 16 * 70, 4), 70);
  EXPECT_EQ(tics_from_length(14, 2), 0);
  EXPECT_EQ(tics_from_length(10, 1), -1);
  EXPECT_EQ(tics_from_length(0, 1), -4);                   // -3.5 to the even -4
  EXPECT_EQ(tics_from_length(5ULL << 30, 1), 1342177276);  // 1342177276.5 to the even one
  EXPECT_EQ(seconds_from_tics(700), 20);
  EXPECT_EQ(seconds_from_tics(-1), 0);
}

// A demo of tics tics for players, its marker, then a PWAD with the given lumps.
std::vector<std::uint8_t> demo_with_footer(std::int64_t tics, int players,
                                           std::vector<std::string> lumps) {
  std::vector<std::uint8_t> file(13 + static_cast<std::size_t>(tics * 4 * players), 0);
  file.push_back(128);
  const std::size_t wad = file.size();
  const auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  file.resize(wad + 12);
  std::memcpy(&file[wad], "PWAD", 4);
  put32(wad + 4, static_cast<std::uint32_t>(lumps.size()));
  std::vector<std::pair<std::size_t, std::size_t>> placed;
  for (const std::string& lump : lumps) {
    placed.emplace_back(file.size() - wad, lump.size());
    file.insert(file.end(), lump.begin(), lump.end());
  }
  put32(wad + 8, static_cast<std::uint32_t>(file.size() - wad));
  const char* names[] = {"PORTNAME", "CMDLINE\0"};
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const std::size_t entry = file.size();
    file.resize(entry + 16);
    put32(entry, static_cast<std::uint32_t>(placed[i].first));
    put32(entry + 4, static_cast<std::uint32_t>(placed[i].second));
    std::memcpy(&file[entry + 8], names[i % 2], 8);
  }
  return file;
}

TEST(PlayingTime, FooterAfterTheMarkerIsFound) {
  for (const int players : {1, 2, 4}) {
    const auto file = demo_with_footer(1531, players, {"Port 1.0", "-iwad doom.wad -warp 4"});
    EXPECT_EQ(tics_before_footer(file, 0, static_cast<std::int16_t>(players)), 1531) << players;
    // Only the tail of the file at hand, starting off a tic boundary.
    const std::size_t tail_offset = file.size() - 200;
    EXPECT_EQ(tics_before_footer(std::span(file).subspan(tail_offset), tail_offset,
                                 static_cast<std::int16_t>(players)),
              1531);
  }
}

TEST(PlayingTime, NoFooterKeepsTheLengthRule) {
  auto plain = demo_with_footer(100, 1, {});
  plain.resize(13 + 400 + 1);
  EXPECT_EQ(tics_before_footer(plain, 0, 1), std::nullopt);

  auto broken = demo_with_footer(100, 1, {"Port 1.0"});
  broken[13 + 400 + 1 + 8] = 0xFF;  // the directory offset now points past the end
  EXPECT_EQ(tics_before_footer(broken, 0, 1), std::nullopt);

  auto off_boundary = demo_with_footer(100, 2, {"Port"});
  off_boundary.insert(off_boundary.begin() + 20, 0);  // the marker no longer at a tic boundary
  EXPECT_EQ(tics_before_footer(off_boundary, 0, 2), std::nullopt);

  auto not_a_wad = demo_with_footer(100, 1, {"Port"});
  not_a_wad[13 + 400 + 1] = 'I';  // "IWAD"
  EXPECT_EQ(tics_before_footer(not_a_wad, 0, 1), std::nullopt);
}

}  // namespace
}  // namespace veldrix::demo
