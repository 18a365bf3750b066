// The playing time of a demo, from its length or from an end marker that a PWAD footer follows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace veldrix::demo {

// How much of a file's end is searched for a PWAD footer (a footer is a few hundred bytes).
inline constexpr std::uint64_t footer_window = 16384;

// numerator / denominator rounded to the nearest integer, an exact half to the even one.
// denominator must be positive.
std::int64_t divide_rounding_half_even(std::int64_t numerator, std::int64_t denominator);

// Tics from the file length: the recorded input is the length less the header and the marker.
std::int64_t tics_from_length(std::uint64_t length, std::int16_t player_count);

// When the file's tail holds an end marker at a tic boundary directly followed by a PWAD whose
// directory fits inside the rest of the file, the tics before that marker. tail holds the file's
// bytes from tail_offset to its end.
std::optional<std::int64_t> tics_before_footer(std::span<const std::uint8_t> tail,
                                               std::uint64_t tail_offset,
                                               std::int16_t player_count);

std::int64_t seconds_from_tics(std::int64_t tics);

}  // namespace veldrix::demo
