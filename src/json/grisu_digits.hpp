// The decimal digits of a double, found with integers alone by Grisu2 (Florian Loitsch, "Printing
// Floating-Point Numbers Quickly and Accurately with Integers", PLDI 2010), in the form of his
// reference code that nlohmann's JSON library has too: the boundaries halfway to the neighbouring
// doubles, a power of ten that brings the exponent into -60..-32, the digits of the upper
// boundary until they are within the interval, and the last digit moved toward the value while
// it stays in it. The digits read back as the same double; they are the fewest that do for all
// but about one double in a thousand, which gets one more (or another last digit). The tests
// compare every kind of double with what nlohmann's library writes.
#pragma once

#include <array>

namespace veldrix::json {

// The value is the digits, read as a whole number, times 10^exponent.
struct DecimalDigits {
  std::array<char, 17> digits{};  // '0'..'9'; seventeen are enough for every double
  int length = 0;
  int exponent = 0;
};

// value: finite and above 0.
DecimalDigits grisu_digits(double value);

}  // namespace veldrix::json
