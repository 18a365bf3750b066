#include "json/json_number.hpp"

#include <algorithm>
#include <cmath>

#include "json/grisu_digits.hpp"

namespace veldrix::json {

namespace {

// The text stays plain while its decimal point falls at most 15 places after the first digit or
// at most 3 zeros before it: a number from 10^15 up or below 10^-4 gets an exponent.
constexpr int widest_whole_part = 15;
constexpr int most_leading_zeros = 3;

char* append_zeros(char* at, int count) {
  return std::fill_n(at, count, '0');
}

char* append_exponent(char* at, int exponent) {
  *at++ = 'e';
  *at++ = exponent < 0 ? '-' : '+';
  const int magnitude = std::abs(exponent);
  if (magnitude >= 100) *at++ = static_cast<char>('0' + magnitude / 100);
  *at++ = static_cast<char>('0' + magnitude / 10 % 10);
  *at++ = static_cast<char>('0' + magnitude % 10);
  return at;
}

// The digits times 10^exponent, written after at; the end of the text.
char* lay_out(char* at, const DecimalDigits& number) {
  const char* const digits = number.digits.data();
  const int length = number.length;
  const int point = length + number.exponent;  // where the point falls after the first digit
  if (length <= point && point <= widest_whole_part) {
    at = append_zeros(std::copy_n(digits, length, at), point - length);
    *at++ = '.';
    *at++ = '0';
    return at;
  }
  if (0 < point && point <= widest_whole_part) {
    at = std::copy_n(digits, point, at);
    *at++ = '.';
    return std::copy_n(digits + point, length - point, at);
  }
  if (-most_leading_zeros <= point && point <= 0) {
    *at++ = '0';
    *at++ = '.';
    return std::copy_n(digits, length, append_zeros(at, -point));
  }
  *at++ = digits[0];
  if (length > 1) {
    *at++ = '.';
    at = std::copy_n(digits + 1, length - 1, at);
  }
  return append_exponent(at, point - 1);
}

}  // namespace

void append_fraction(TextBuffer& out, double value) {
  if (!std::isfinite(value)) return out.put("null");
  // A sign, 17 digits, a point and an exponent of five characters, or "0.000" and 17 digits.
  constexpr std::size_t longest = 32;
  char* at = out.room_for(longest);
  if (std::signbit(value)) *at++ = '-';
  value = std::abs(value);
  if (value == 0) {
    at = std::copy_n("0.0", 3, at);
  } else {
    at = lay_out(at, grisu_digits(value));
  }
  out.end_at(at);
}

}  // namespace veldrix::json
