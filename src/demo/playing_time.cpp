#include "demo/playing_time.hpp"

#include <algorithm>
#include <cstring>

#include "demo/demo_header.hpp"

namespace veldrix::demo {

namespace {

constexpr std::uint8_t pwad_signature[] = {'P', 'W', 'A', 'D'};
constexpr std::uint64_t pwad_header_size = 12;  // signature, lump count, directory offset
constexpr std::uint64_t pwad_entry_size = 16;   // lump offset, lump size, name

std::int64_t little_endian_int32(const std::uint8_t* bytes) {
  const std::uint32_t value = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                              std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
  return static_cast<std::int32_t>(value);
}

// A PWAD that stands in wad, which runs to the end of the file, with its directory and lumps
// inside it.
bool is_pwad(std::span<const std::uint8_t> wad) {
  if (wad.size() < pwad_header_size ||
      std::memcmp(wad.data(), pwad_signature, sizeof pwad_signature) != 0) {
    return false;
  }
  const auto size = static_cast<std::int64_t>(wad.size());
  const std::int64_t lump_count = little_endian_int32(wad.data() + 4);
  const std::int64_t directory = little_endian_int32(wad.data() + 8);
  if (lump_count < 0 || directory < static_cast<std::int64_t>(pwad_header_size) ||
      directory + lump_count * static_cast<std::int64_t>(pwad_entry_size) > size) {
    return false;
  }
  for (std::int64_t lump = 0; lump < lump_count; ++lump) {
    const std::uint8_t* entry =
        wad.data() +
        static_cast<std::size_t>(directory + lump * static_cast<std::int64_t>(pwad_entry_size));
    const std::int64_t offset = little_endian_int32(entry);
    const std::int64_t length = little_endian_int32(entry + 4);
    if (offset < 0 || length < 0 || offset + length > size) return false;
  }
  return true;
}

}  // namespace

std::int64_t divide_rounding_half_even(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t quotient = numerator / denominator;
  std::int64_t remainder = numerator % denominator;
  if (remainder < 0) {
    quotient -= 1;
    remainder += denominator;
  }
  const std::int64_t rest = denominator - remainder;  // compared with remainder, no overflow
  if (remainder > rest || (remainder == rest && quotient % 2 != 0)) quotient += 1;
  return quotient;
}

std::int64_t tics_from_length(std::uint64_t length, std::int16_t player_count) {
  const auto input = static_cast<std::int64_t>(length) - static_cast<std::int64_t>(header_size + 1);
  return divide_rounding_half_even(input, bytes_per_player_tic * player_count);
}

std::optional<std::int64_t> tics_before_footer(std::span<const std::uint8_t> tail,
                                               std::uint64_t tail_offset,
                                               std::int16_t player_count) {
  const std::uint64_t tic_size = static_cast<std::uint64_t>(bytes_per_player_tic * player_count);
  const std::uint64_t end = tail_offset + tail.size();
  // A complete demo ends in its marker: nothing follows it.
  if (!tail.empty() && tail.back() == end_marker && end > header_size &&
      (end - header_size - 1) % tic_size == 0) {
    return std::nullopt;
  }
  // Candidates are the marker bytes, found a block at a time, that stand at a tic boundary
  // past the header with room for a PWAD header after them.
  const std::uint64_t first = std::max<std::uint64_t>(tail_offset, header_size);
  if (first + pwad_header_size >= end) return std::nullopt;
  const auto limit = static_cast<std::size_t>(end - pwad_header_size - tail_offset);
  for (auto at = static_cast<std::size_t>(first - tail_offset); at < limit; ++at) {
    const void* found = std::memchr(tail.data() + at, end_marker, limit - at);
    if (found == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - tail.data());
    const std::uint64_t marker = tail_offset + at;
    if ((marker - header_size) % tic_size == 0 && is_pwad(tail.subspan(at + 1))) {
      return static_cast<std::int64_t>((marker - header_size) / tic_size);
    }
  }
  return std::nullopt;
}

std::int64_t seconds_from_tics(std::int64_t tics) {
  return divide_rounding_half_even(tics, tics_per_second);
}

}  // namespace veldrix::demo
