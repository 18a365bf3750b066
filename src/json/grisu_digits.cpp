#include "json/grisu_digits.hpp"

#include <bit>
#include <cstdint>

#include "json/ten_powers.hpp"

namespace veldrix::json {

namespace {

// significand * 2^exponent
struct BinaryNumber {
  std::uint64_t significand = 0;
  int exponent = 0;
};

BinaryNumber normalized(BinaryNumber number) {
  const int shift = std::countl_zero(number.significand);
  return {number.significand << shift, number.exponent - shift};
}

// The upper 64 bits of the product of the significands, rounded half up.
BinaryNumber product(BinaryNumber x, BinaryNumber y) {
  const std::uint64_t low_mask = 0xFFFFFFFF;
  const std::uint64_t x_low = x.significand & low_mask;
  const std::uint64_t x_high = x.significand >> 32;
  const std::uint64_t y_low = y.significand & low_mask;
  const std::uint64_t y_high = y.significand >> 32;
  const std::uint64_t low_low = x_low * y_low;
  const std::uint64_t low_high = x_low * y_high;
  const std::uint64_t high_low = x_high * y_low;
  const std::uint64_t middle =
      (low_low >> 32) + (low_high & low_mask) + (high_low & low_mask) + (std::uint64_t{1} << 31);
  const std::uint64_t high = x_high * y_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32);
  return {high, x.exponent + y.exponent + 64};
}

// The value and the points halfway to the doubles below and above it, all three with their top
// bit set, the lower point at the upper one's exponent.
struct Interval {
  BinaryNumber lower;
  BinaryNumber value;
  BinaryNumber upper;
};

Interval interval_of(double value) {
  constexpr int fraction_bits = 52;
  constexpr std::uint64_t hidden_bit = std::uint64_t{1} << fraction_bits;
  constexpr int exponent_bias = 1075;  // of the significand read as a whole number
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto biased = static_cast<int>(bits >> fraction_bits);
  const std::uint64_t fraction = bits & (hidden_bit - 1);
  const BinaryNumber exact = biased == 0
                                 ? BinaryNumber{fraction, 1 - exponent_bias}
                                 : BinaryNumber{fraction + hidden_bit, biased - exponent_bias};
  // A power of two (above the least normal exponent) is twice as close to the double below it.
  const bool lower_is_closer = fraction == 0 && biased > 1;
  const BinaryNumber upper = normalized({2 * exact.significand + 1, exact.exponent - 1});
  const BinaryNumber lower = lower_is_closer
                                 ? BinaryNumber{4 * exact.significand - 1, exact.exponent - 2}
                                 : BinaryNumber{2 * exact.significand - 1, exact.exponent - 1};
  return {{lower.significand << (lower.exponent - upper.exponent), upper.exponent},
          normalized(exact),
          upper};
}

// The distances, in the units of the scaled interval, that the digits are judged by.
struct Margins {
  std::uint64_t width = 0;     // from the interval's bottom to its top
  std::uint64_t distance = 0;  // from the value to the top
};

// rest is how far below the top the digits end; unit is one of their last digit. Moves the last
// digit down while that brings the digits closer to the value and keeps them in the interval.
void move_toward_value(DecimalDigits& digits, Margins margins, std::uint64_t rest,
                       std::uint64_t unit) {
  const std::uint64_t distance = margins.distance;
  while (rest < distance && margins.width - rest >= unit &&
         (rest + unit < distance || distance - rest > rest + unit - distance)) {
    --digits.digits[static_cast<std::size_t>(digits.length - 1)];
    rest += unit;
  }
}

void push_digit(DecimalDigits& digits, std::uint64_t digit) {
  digits.digits[static_cast<std::size_t>(digits.length++)] = static_cast<char>('0' + digit);
}

// The digits of the top of the interval (upper, whose exponent is -60..-32), from the left, until
// what is left of it is within the interval's width; the whole part's first, then the fraction's.
void generate_digits(DecimalDigits& digits, BinaryNumber upper, Margins margins) {
  const int point = -upper.exponent;
  const std::uint64_t one = std::uint64_t{1} << point;
  auto whole = static_cast<std::uint32_t>(upper.significand >> point);
  std::uint64_t fraction = upper.significand & (one - 1);

  std::uint32_t unit = 1;  // the place of the next digit of the whole part
  int places = 0;          // the whole part's digits after it
  while (unit <= whole / 10) {
    unit *= 10;
    ++places;
  }
  for (;;) {
    push_digit(digits, whole / unit);
    whole %= unit;
    const std::uint64_t rest = (std::uint64_t{whole} << point) + fraction;
    if (rest <= margins.width) {
      digits.exponent += places;
      move_toward_value(digits, margins, rest, std::uint64_t{unit} << point);
      return;
    }
    if (places == 0) break;
    unit /= 10;
    --places;
  }
  int decimals = 0;
  do {
    fraction *= 10;
    push_digit(digits, fraction >> point);
    fraction &= one - 1;
    ++decimals;
    margins.width *= 10;
    margins.distance *= 10;
  } while (fraction > margins.width);
  digits.exponent -= decimals;
  move_toward_value(digits, margins, fraction, one);
}

}  // namespace

DecimalDigits grisu_digits(double value) {
  const Interval interval = interval_of(value);
  const TenPower power = ten_power_for(interval.upper.exponent);
  const BinaryNumber scale{power.significand, power.binary_exponent};
  const BinaryNumber scaled = product(interval.value, scale);
  // The scaling is off by less than one unit: one in from either end, every number left in the
  // interval reads back as the value.
  BinaryNumber lower = product(interval.lower, scale);
  BinaryNumber upper = product(interval.upper, scale);
  ++lower.significand;
  --upper.significand;
  DecimalDigits digits;
  digits.exponent = -power.decimal_exponent;
  generate_digits(digits, upper,
                  {upper.significand - lower.significand, upper.significand - scaled.significand});
  return digits;
}

}  // namespace veldrix::json
