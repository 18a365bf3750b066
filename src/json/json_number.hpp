// The text of a JSON number: a whole number as its decimal digits, a fraction to two decimals.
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

// The value to its nearest hundredth, an exact half to the even one (the digits --stats shows),
// written plainly with a last 0 dropped: "2.69", "2.5", "2.0", "-0.01". A negative value that
// rounds to 0, and -0.0, is "0.0". However large, no exponent: 1e15 is "1000000000000000.0".
// Infinities and NaN, which JSON has no number for, are null.
//
// Below 10^13 the text is what nlohmann's JSON library writes of the double nearest those
// hundredths (their shortest digits, as it writes every double); from there on its shortest
// digits may be other than the hundredths, and from 10^15 it writes an exponent.
void append_fraction(TextBuffer& out, double value);

}  // namespace veldrix::json
