// The text of a JSON number: a whole number as its decimal digits, a fraction as nlohmann's JSON
// library writes a double (the tests compare the two over every kind of double).
#pragma once

#include <charconv>
#include <concepts>

#include "json/text_buffer.hpp"

namespace veldrix::json {

// A whole number of any width, and no truth value.
template <class Number>
concept WholeNumber = std::integral<Number> && !std::same_as<Number, bool>;

template <WholeNumber Integer>
void append_integer(TextBuffer& out, Integer value) {
  constexpr std::size_t longest = 20;  // the digits of 2^64 - 1, or a '-' and those of -2^63
  char* const at = out.room_for(longest);
  out.end_at(std::to_chars(at, at + longest, value).ptr);
}

// The digits grisu_digits.hpp finds, after a '-' when the sign bit is set (-0.0 too). Written
// plainly while the decimal point falls within the first 15 places or at most three zeros after
// it: "2.69", "0.0001", "100.0" (a whole number ends in ".0", 0 in "0.0"). Otherwise one digit,
// the others after a point, and the exponent of ten with its sign and two digits at least:
// "1e+15", "1.5e-05", "-2.5e+300". Infinities and NaN, which JSON has no number for, are null.
void append_fraction(TextBuffer& out, double value);

}  // namespace veldrix::json
