#pragma once

#include <cstdint>
#include <string_view>

#include "common/outcome.hpp"

namespace veldrix::app {

// The highest level -WARP takes; a higher one shows its message and the usage screen.
inline constexpr std::int16_t highest_level = 32;

// Reads the level text after -WARP as a number rounded to the nearest integer (a tie to the
// even one). Fails with unreadable_number when a "%" or "&" type mark follows anything but a
// plain whole number, or when the value does not fit 16 bits.
Outcome<std::int16_t> read_level_text(std::string_view text);

}  // namespace veldrix::app
