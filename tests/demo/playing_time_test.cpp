/*
 * Checks the arithmetic that turns a demo's byte length into tics and then seconds, with divisions
 * rounding to the nearest integer and exact halves to the even one.
 */
#include "demo/playing_time.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace veldrix::demo {
namespace {

TEST(PlayingTime, DivisionRoundsHalvesToEven) {
  // INT64_MAX leaves remainder 3 over 4, so it rounds up; adding half the divisor before dividing
  // would overflow there.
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
  // The 14 is the 13-byte header plus one byte for the end marker: (2814 - 14) / 4 = 700.
  EXPECT_EQ(tics_from_length(14 + 4 * 700, 13, 4), 700);
  EXPECT_EQ(tics_from_length(14 + 16 * 70, 13, 16), 70);
  EXPECT_EQ(tics_from_length(14, 13, 8), 0);
  EXPECT_EQ(tics_from_length(10, 13, 4), -1);
  EXPECT_EQ(tics_from_length(0, 13, 4), -4);                   // -3.5 to the even -4
  EXPECT_EQ(tics_from_length(5ULL << 30, 13, 4), 1342177276);  // 1342177276.5 to the even one
  EXPECT_EQ(tics_from_length(110 + 5 * 228, 109, 5), 228);     // a longtics Boom-family header
  // A marker's offset doesn't count the marker itself, so only the header comes off: 300 / 10 =
  // 30.
  EXPECT_EQ(tics_before_marker(109 + 10 * 30, 109, 10), 30);
  EXPECT_EQ(seconds_from_tics(700), 20);
  EXPECT_EQ(seconds_from_tics(-1), 0);
}

}  // namespace
}  // namespace veldrix::demo
