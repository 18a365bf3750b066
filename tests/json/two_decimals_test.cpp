#include "json/two_decimals.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace veldrix::json {
namespace {

using Limits = std::numeric_limits<double>;

// What --stats shows of the value (the library's fixed notation with two decimals, which rounds
// an exact half to the even digit), read back as a whole number of hundredths and divided by 100;
// the value itself when that is no 64-bit number.
double shown_and_read_back(double value) {
  char digits[400];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
  if (error != std::errc() || end - digits < 4) return value;
  std::string hundredths(digits, end);
  hundredths.erase(hundredths.size() - 3, 1);
  std::int64_t whole = 0;
  const auto [stop, bad] =
      std::from_chars(hundredths.data(), hundredths.data() + hundredths.size(), whole);
  if (bad != std::errc() || stop != hundredths.data() + hundredths.size()) return value;
  return whole == 0 ? 0.0 : static_cast<double>(whole) / 100;
}

// The bits of both, so that -0.0 and NaN count.
void expect_as_shown(double value) {
  const double ours = two_decimals(value);
  const double shown = shown_and_read_back(value);
  ASSERT_EQ(std::bit_cast<std::uint64_t>(ours), std::bit_cast<std::uint64_t>(shown))
      << value << " (bits " << std::bit_cast<std::uint64_t>(value) << ")";
}

TEST(TwoDecimals, EdgeValuesAsStatsShowsThem) {
  const std::pair<double, double> cases[] = {
      {2.0, 2.0},     {2.694, 2.69},
      {2.696, 2.7},   {0.125, 0.12},  // an exact half: the even digit
      {0.375, 0.38},  {-0.125, -0.12},
      {-0.001, 0.0},  // no -0
      {-0.0, 0.0},    {Limits::denorm_min(), 0.0},
      {1e300, 1e300},  // too many hundredths: as it was
      {-1e17, -1e17}, {Limits::infinity(), Limits::infinity()},
  };
  for (const auto& [value, rounded] : cases) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(two_decimals(value)),
              std::bit_cast<std::uint64_t>(rounded))
        << value;
    expect_as_shown(value);
  }
  EXPECT_TRUE(std::isnan(two_decimals(Limits::quiet_NaN())));
}

// Thousandths and eighths (exact halves among them) up to ±2000 and ±250000, both sides of the
// largest signed 64-bit number of hundredths, and doubles of random bits and random magnitudes.
TEST(TwoDecimals, EveryKindOfValueAsStatsShowsIt) {
  for (int k = -2'000'000; k <= 2'000'000; ++k) expect_as_shown(k / 1000.0);
  for (int k = -2'000'000; k <= 2'000'000; ++k) expect_as_shown(k / 8.0);
  for (const double edge : {9.223372036854775807e16, 4503599627370496.0 / 100, 0.005, 0.015}) {
    double below = edge;
    double above = edge;
    for (int step = 0; step < 1000; ++step) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, Limits::infinity());
      expect_as_shown(below);
      expect_as_shown(above);
      expect_as_shown(-above);
    }
  }
  std::mt19937_64 random(99);
  for (int i = 0; i < 200'000; ++i) {
    expect_as_shown(std::bit_cast<double>(random()));
    const int magnitude = static_cast<int>(random() % 40) - 20;
    std::uniform_real_distribution<double> within(-std::pow(10.0, magnitude),
                                                  std::pow(10.0, magnitude));
    expect_as_shown(within(random));
  }
}

}  // namespace
}  // namespace veldrix::json
