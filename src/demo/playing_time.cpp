/*
 * Turns byte offsets in a demo into tics, and tics into seconds, in integer arithmetic.
 */
#include "demo/playing_time.hpp"

namespace veldrix::demo {

std::int64_t divide_rounding_half_even(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t quotient = numerator / denominator;
  std::int64_t remainder = numerator % denominator;
  // Division truncates toward zero, so a negative result is floored first: -3 / 2 becomes quotient
  // -2, remainder 1, a tie left at -2.
  if (remainder < 0) {
    quotient -= 1;
    remainder += denominator;
  }
  const std::int64_t rest = denominator - remainder;  // compared with remainder, no overflow
  if (remainder > rest || (remainder == rest && quotient % 2 != 0)) quotient += 1;
  return quotient;
}

std::int64_t tics_from_length(std::uint64_t length, std::uint64_t records_from,
                              std::uint64_t tic_size) {
  // Signed, so a length equal to records_from gives -1 instead of wrapping.
  const auto input =
      static_cast<std::int64_t>(length) - static_cast<std::int64_t>(records_from + 1);
  return divide_rounding_half_even(input, static_cast<std::int64_t>(tic_size));
}

std::int64_t tics_before_marker(std::uint64_t marker, std::uint64_t records_from,
                                std::uint64_t tic_size) {
  // Truncates, dropping a tic the marker cuts short; a marker before records_from would wrap.
  return static_cast<std::int64_t>((marker - records_from) / tic_size);
}

std::int64_t seconds_from_tics(std::int64_t tics) {
  return divide_rounding_half_even(tics, tics_per_second);
}

}  // namespace veldrix::demo
