#include "json/json_number.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>

namespace veldrix::json {
namespace {

using Limits = std::numeric_limits<double>;

std::string our_text(double value) {
  TextBuffer text(1);  // grown for the number
  append_fraction(text, value);
  return std::move(text).take();
}

// What nlohmann's dump() writes of the double nearest that many hundredths: 0 as "0.0", never
// "-0.0".
std::string nlohmann_text(std::int64_t hundredths) {
  return nlohmann::json(static_cast<double>(hundredths) / 100).dump();
}

// The value's nearest hundredths, an exact half to the even one, worked out apart from the
// writer: a long double holds a double's 53 bits times 100 exactly, and rounds it to a whole
// number in the default mode, to nearest, halves to even.
static_assert(std::numeric_limits<long double>::digits >= 60);
std::int64_t hundredths_of(double value) {
  return std::llrint(static_cast<long double>(value) * 100);
}

// Every value checked against nlohmann's text of its hundredths; the first few that differ kept
// with both texts, so a fault shows what it is without a million lines.
class Comparison {
 public:
  void check(double value) { check(value, hundredths_of(value)); }
  void check(double value, std::int64_t hundredths) {
    ++checked_;
    const std::string ours = our_text(value);
    const std::string theirs = nlohmann_text(hundredths);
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

TEST(JsonFraction, EdgeValues) {
  const std::pair<double, std::string_view> cases[] = {
      {0.0, "0.0"},
      {-0.0, "0.0"},  // no -0, nor for a value that rounds to it
      {-0.001, "0.0"},
      {-0.004999, "0.0"},
      {-Limits::denorm_min(), "0.0"},
      {Limits::denorm_min(), "0.0"},
      {-0.005, "-0.01"},  // the double is a little more than 0.005
      {0.015, "0.01"},    // and this one a little less than 0.015
      {0.125, "0.12"},    // exact halves: the even digit
      {0.375, "0.38"},
      {-0.125, "-0.12"},
      {2.0, "2.0"},
      {2.5, "2.5"},
      {2.694, "2.69"},
      {2.696, "2.7"},
      {99.999, "100.0"},
      {122713351.3142857, "122713351.31"},  // the seconds of 2^32 - 1 tics
      {9999999999999.99, "9999999999999.99"},
      {1e13, "10000000000000.0"},
      {1e15, "1000000000000000.0"},  // where nlohmann's text has an exponent
      {-2.5e20, "-250000000000000000000.0"},
      {Limits::infinity(), "null"},
      {-Limits::infinity(), "null"},
      {Limits::quiet_NaN(), "null"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(our_text(value), text) << value;
}

// The two-decimal values --json writes: every one up to ±20000 (percentages, turn averages and
// deviations), and at random up to 10^13, the most digits nlohmann's text keeps to.
TEST(JsonFraction, HundredthsAsNlohmannWritesThem) {
  Comparison comparison;
  for (std::int64_t k = -2'000'000; k <= 2'000'000; ++k) {
    comparison.check(static_cast<double>(k) / 100, k);
  }
  std::mt19937_64 random(12345);
  std::uniform_int_distribution<std::int64_t> below_ten_to_the_13(-999'999'999'999'999,
                                                                  999'999'999'999'999);
  for (int i = 0; i < 500'000; ++i) {
    const std::int64_t k = below_ten_to_the_13(random);
    comparison.check(static_cast<double>(k) / 100, k);
  }
  comparison.expect_none_differ();
}

// Values between hundredths come out as their nearest: thousandths, eighths (exact halves among
// them), the seconds of demos up to 2^32 tics, and random values of every size below 10^13.
TEST(JsonFraction, ValuesAsNlohmannWritesTheirNearestHundredths) {
  Comparison comparison;
  for (int k = -2'000'000; k <= 2'000'000; ++k) comparison.check(k / 1000.0);
  for (int k = -250'000; k <= 250'000; ++k) comparison.check(k / 8.0);
  std::mt19937_64 random(678);
  const auto seconds = [&](std::uint32_t tics) {
    // 100 * tics / 35 to the nearest whole number, which is never a half
    const std::uint64_t hundredths = (std::uint64_t{tics} * 40 + 7) / 14;
    comparison.check(static_cast<double>(tics) / 35, static_cast<std::int64_t>(hundredths));
  };
  for (std::uint32_t tics = 0; tics < 100'000; ++tics) seconds(tics);
  for (std::uint32_t tics = 0xFFFF'FFFF; tics > 0xFFFF'FFFF - 100'000; --tics) seconds(tics);
  for (int i = 0; i < 200'000; ++i) seconds(static_cast<std::uint32_t>(random()));
  for (int i = 0; i < 300'000; ++i) {
    const int magnitude = static_cast<int>(random() % 34) - 20;
    std::uniform_real_distribution<double> within(-std::pow(10.0, magnitude),
                                                  std::pow(10.0, magnitude));
    comparison.check(within(random));
  }
  comparison.expect_none_differ();
}

// From 10^13 on, where nlohmann's digits may be other than the hundredths, and from 10^15, where
// it writes an exponent: still plain digits, a point and one or two decimals, JSON's number, and
// within half a hundredth of the value (a double from 2^53 up is a whole number: exactly it).
TEST(JsonFraction, FromTenToTheThirteenUpPlainDigitsOfTheValue) {
  const auto check = [](double value) {
    const std::string text = our_text(value);
    const std::string_view digits = std::string_view(text).substr(value < 0 ? 1 : 0);
    const std::size_t point = digits.find('.');
    ASSERT_NE(point, std::string_view::npos) << text;
    EXPECT_TRUE(point + 2 == digits.size() || point + 3 == digits.size()) << text;
    EXPECT_EQ(digits.find_first_not_of("0123456789."), std::string_view::npos) << text;
    EXPECT_TRUE(nlohmann::json::parse(text).is_number_float()) << text;
    double read = 0;
    ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), read).ec, std::errc());
    if (std::abs(value) >= 0x1p53) {
      EXPECT_EQ(read, value) << text;
    } else {
      EXPECT_LE(std::abs(read - value), 0.005 + std::abs(value) * Limits::epsilon()) << text;
    }
  };
  for (int exponent = 43; exponent <= 1023; ++exponent) {
    const double power = std::ldexp(1.0, exponent);
    for (const double value :
         {power, std::nextafter(power, 0.0), std::nextafter(power, 2 * power), -power}) {
      check(value);
    }
  }
  check(Limits::max());
  check(-Limits::max());
  std::mt19937_64 random(2024);
  std::uniform_real_distribution<double> up_to(1e13, 1e17);
  for (int i = 0; i < 100'000; ++i) check(up_to(random));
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
