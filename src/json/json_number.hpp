// The text of a JSON number: a whole number as its decimal digits, a fraction as nlohmann's JSON
// library writes a double, so that every reader of --json gets the text it has always had.
#pragma once

#include <charconv>
#include <concepts>
#include <string>

namespace veldrix::json {

template <std::integral Integer>
  requires(!std::same_as<Integer, bool>)
void append_integer(std::string& out, Integer value) {
  char digits[24];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

// The digits grisu_digits.hpp finds, after a '-' when the sign bit is set (-0.0 too). Written
// plainly while the decimal point falls within the first 15 places or at most three zeros after
// it: "2.69", "0.0001", "100.0" (a whole number ends in ".0", 0 in "0.0"). Otherwise one digit,
// the others after a point, and the exponent of ten with its sign and two digits at least:
// "1e+15", "1.5e-05", "-2.5e+300". Infinities and NaN, which JSON has no number for, are null.
void append_fraction(std::string& out, double value);

}  // namespace veldrix::json
