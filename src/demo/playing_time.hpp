// The playing time of a demo, from the length of its recorded input.
#pragma once

#include <cstdint>

namespace veldrix::demo {

inline constexpr std::int64_t tics_per_second = 35;

// numerator / denominator rounded to the nearest integer, an exact half to the even one.
// denominator must be positive.
std::int64_t divide_rounding_half_even(std::int64_t numerator, std::int64_t denominator);

// Tics from the file length: the recorded input runs from records_from to the end, less the end
// marker, tic_size bytes a tic.
std::int64_t tics_from_length(std::uint64_t length, std::uint64_t records_from,
                              std::uint64_t tic_size);

// Tics before an end marker at a record boundary.
std::int64_t tics_before_marker(std::uint64_t marker, std::uint64_t records_from,
                                std::uint64_t tic_size);

std::int64_t seconds_from_tics(std::int64_t tics);

}  // namespace veldrix::demo
