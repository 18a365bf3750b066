// Numbers stored least significant byte first, as every little-endian field of a demo, its footer
// and an MD5 block is.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace veldrix {

// The sizeof(Value) bytes at bytes as a Value; a signed one reads them in two's complement.
template <std::integral Value>
constexpr Value little_endian(const std::uint8_t* bytes) {
  using Bits = std::make_unsigned_t<Value>;
  return [bytes]<std::size_t... at>(std::index_sequence<at...>) {
    return static_cast<Value>(static_cast<Bits>(((Bits{bytes[at]} << (8 * at)) | ...)));
  }
  (std::make_index_sequence<sizeof(Value)>());
}

// The two a demo holds: a signed 16-bit turn or pitch, an unsigned 32-bit offset, size or length.
constexpr std::int16_t little_endian_16(const std::uint8_t* bytes) {
  return little_endian<std::int16_t>(bytes);
}
constexpr std::uint32_t little_endian_32(const std::uint8_t* bytes) {
  return little_endian<std::uint32_t>(bytes);
}

}  // namespace veldrix
