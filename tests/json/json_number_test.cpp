#include "json/json_number.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace veldrix::json {
namespace {

using Limits = std::numeric_limits<double>;

std::string our_text(double value) {
  TextBuffer text(1);  // grown for the number
  append_fraction(text, value);
  return std::move(text).take();
}

// Every value checked against what nlohmann's dump() writes of it; the first few that differ kept
// with both texts, so a fault shows what it is without a million lines.
class Comparison {
 public:
  void check(double value) {
    ++checked_;
    const std::string ours = our_text(value);
    const std::string theirs = nlohmann::json(value).dump();
    if (ours == theirs) return;
    if (++differing_ <= 10) {
      shown_ += std::to_string(std::bit_cast<std::uint64_t>(value)) + ": " + ours + " (nlohmann " +
                theirs + ")\n";
    }
  }
  void expect_none_differ() const {
    EXPECT_GT(checked_, 0);
    EXPECT_EQ(differing_, 0) << "of " << checked_ << ", for example (bits: ours):\n" << shown_;
  }

 private:
  long checked_ = 0;
  long differing_ = 0;
  std::string shown_;
};

// The neighbours of a value, count doubles either way.
void check_around(Comparison& comparison, double value, int count) {
  double below = value;
  double above = value;
  comparison.check(value);
  for (int step = 0; step < count; ++step) {
    below = std::nextafter(below, -Limits::infinity());
    above = std::nextafter(above, Limits::infinity());
    comparison.check(below);
    comparison.check(above);
  }
}

TEST(JsonFraction, EdgeValuesAsNlohmannWritesThem) {
  const std::pair<double, std::string_view> cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {2.0, "2.0"},
      {2.69, "2.69"},
      {-4.5, "-4.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.0001, "0.0001"},  // the last plain one below 1
      {0.00001, "1e-05"},
      {0.000015, "1.5e-05"},
      {100.0, "100.0"},
      {123456789012345.0, "123456789012345.0"},  // the widest whole number written plainly
      {999999999999999.9, "999999999999999.9"},
      {1e15, "1e+15"},
      {1.5e16, "1.5e+16"},
      {-2.5e300, "-2.5e+300"},
      {Limits::max(), "1.7976931348623157e+308"},
      {Limits::min(), "2.2250738585072014e-308"},         // the least normal double
      {Limits::denorm_min(), "5e-324"},                   // the least of all
      {3.1322315702267408e16, "3.1322315702267408e+16"},  // one digit more than the fewest
      {Limits::infinity(), "null"},
      {-Limits::infinity(), "null"},
      {Limits::quiet_NaN(), "null"},
  };
  Comparison comparison;
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(our_text(value), text);
    comparison.check(value);
  }
  comparison.expect_none_differ();
}

// Every power of two and of ten a double holds, with their neighbours: each exponent, each power
// of ten of the scaling table and the doubles whose lower neighbour is twice as close.
TEST(JsonFraction, PowersAndTheirNeighboursAsNlohmannWritesThem) {
  Comparison comparison;
  for (int exponent = -1074; exponent <= 1023; ++exponent) {
    check_around(comparison, std::ldexp(1.0, exponent), 2);
  }
  for (int exponent = -323; exponent <= 308; ++exponent) {
    check_around(comparison, std::pow(10.0, exponent), 2);
  }
  comparison.expect_none_differ();
}

// The fractions --json writes are hundredths (two_decimals): every one up to ±20000, and
// hundredths of whole numbers up to 2^53 at random, where 16 and 17 digits appear.
TEST(JsonFraction, HundredthsAsNlohmannWritesThem) {
  Comparison comparison;
  for (int k = -2'000'000; k <= 2'000'000; ++k) comparison.check(k / 100.0);
  std::mt19937_64 random(12345);
  for (int i = 0; i < 300'000; ++i) {
    const auto whole = static_cast<std::int64_t>(random() >> 11);
    comparison.check(static_cast<double>(i % 2 == 0 ? whole : -whole) / 100);
  }
  comparison.expect_none_differ();
}

// Where the text changes from plain to an exponent, 1e15 to 1e17 and 1e-5 to 1e-3, at random and
// around each power of ten.
TEST(JsonFraction, AroundTheSwitchToAnExponentAsNlohmannWritesThem) {
  Comparison comparison;
  std::mt19937_64 random(678);
  const std::pair<double, double> ranges[] = {{1e15, 1e17}, {1e-5, 1e-3}};
  for (const auto& [low, high] : ranges) {
    std::uniform_real_distribution<double> between(low, high);
    for (int i = 0; i < 200'000; ++i) {
      const double value = between(random);
      comparison.check(value);
      comparison.check(-value);
    }
  }
  for (const double power : {1e-5, 1e-4, 1e-3, 1e14, 1e15, 1e16, 1e17}) {
    check_around(comparison, power, 1000);
    check_around(comparison, -power, 10);
  }
  comparison.expect_none_differ();
}

// Doubles of random bits, every exponent and sign among them, subnormal numbers too. Here about
// one in a thousand is not written with the fewest digits, the mark of the library's algorithm.
TEST(JsonFraction, RandomDoublesAsNlohmannWritesThem) {
  Comparison comparison;
  std::mt19937_64 random(2024);
  for (int i = 0; i < 1'000'000; ++i) {
    const auto value = std::bit_cast<double>(random());
    if (std::isfinite(value)) comparison.check(value);
  }
  for (int i = 0; i < 100'000; ++i) {
    comparison.check(std::bit_cast<double>(random() >> 12));  // subnormal, and +0.0 now and then
  }
  comparison.expect_none_differ();
}

TEST(JsonInteger, DigitsOfEveryWidthAsNlohmannWritesThem) {
  const auto text_of = [](auto value) {
    TextBuffer text(1);
    append_integer(text, value);
    EXPECT_EQ(text.text(), nlohmann::json(value).dump());
    return std::string(text.text());
  };
  EXPECT_EQ(text_of(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(text_of(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(text_of(std::int16_t{-32768}), "-32768");
  EXPECT_EQ(text_of(std::uint8_t{255}), "255");
  EXPECT_EQ(text_of(0), "0");
}

}  // namespace
}  // namespace veldrix::json
