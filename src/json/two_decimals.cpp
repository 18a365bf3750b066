#include "json/two_decimals.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace veldrix::json {

namespace {

// The hundredths of a magnitude, found from its bits with integers alone, exactly: its
// significand times 100 (below 2^60), shifted by its binary exponent and rounded, an exact half
// to the even one. None when they pass the largest signed 64-bit number, or for an infinity or
// NaN.
std::optional<std::uint64_t> hundredths_of(double magnitude) {
  constexpr int fraction_bits = 52;
  constexpr std::uint64_t hidden_bit = std::uint64_t{1} << fraction_bits;
  constexpr int exponent_bias = 1075;  // of the significand read as a whole number
  constexpr int exponent_all_ones = 0x7FF;
  constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto biased = static_cast<int>(bits >> fraction_bits);
  if (biased == exponent_all_ones) return std::nullopt;
  const std::uint64_t fraction = bits & (hidden_bit - 1);
  const std::uint64_t scaled = 100 * (biased == 0 ? fraction : fraction + hidden_bit);
  const int exponent = (biased == 0 ? 1 : biased) - exponent_bias;
  if (exponent >= 0) {  // a whole number
    if (exponent >= 63 || scaled > most >> exponent) return std::nullopt;
    return scaled << exponent;
  }
  const int shift = -exponent;
  if (shift >= 64) return 0;  // below 2^60 / 2^64 hundredths
  const std::uint64_t whole = scaled >> shift;
  const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  return whole + (rest > half || (rest == half && whole % 2 != 0) ? 1 : 0);
}

}  // namespace

double two_decimals(double value) {
  const std::optional<std::uint64_t> hundredths = hundredths_of(std::abs(value));
  if (!hundredths) return value;
  if (*hundredths == 0) return 0.0;  // no -0
  const double magnitude = static_cast<double>(*hundredths) / 100;
  return std::signbit(value) ? -magnitude : magnitude;
}

}  // namespace veldrix::json
