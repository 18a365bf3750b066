// MD5 (RFC 1321), fed in pieces: what dsda-doom signs a demo with.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace veldrix {

using Md5Digest = std::array<std::uint8_t, 16>;

class Md5 {
 public:
  Md5();
  void update(std::span<const std::uint8_t> bytes);
  // The digest of everything given; the hash takes nothing more after it.
  Md5Digest finish();

 private:
  void transform(const std::uint8_t* block);

  std::array<std::uint32_t, 4> state_;
  std::array<std::uint8_t, 64> block_{};
  std::uint64_t length_ = 0;  // bytes given so far
};

// The digest as 32 lower-case hex digits.
std::string hex_text(const Md5Digest& digest);

}  // namespace veldrix
