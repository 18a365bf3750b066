// Powers of ten as 64-bit binary floating-point numbers, which scale a double for the integer
// digit generation of grisu_digits.hpp.
#pragma once

#include <cstdint>

namespace veldrix::json {

// significand * 2^binary_exponent, 10^decimal_exponent to the nearest 64-bit significand (whose
// top bit is set).
struct TenPower {
  std::uint64_t significand = 0;
  int binary_exponent = 0;
  int decimal_exponent = 0;
};

// The power of ten whose product with a number f * 2^binary_exponent, f of 64 bits with its top
// bit set, has its binary exponent (plus 64, the bits the product drops) in -60..-32: a whole part
// of 32 bits at most and a fraction that can be multiplied by 10 without overflow. binary_exponent
// is that of a double's boundaries, -1137..960.
TenPower ten_power_for(int binary_exponent);

}  // namespace veldrix::json
