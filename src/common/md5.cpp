#include "common/md5.hpp"

#include <algorithm>
#include <array>
#include <bit>

#include "common/little_endian.hpp"

namespace veldrix {

namespace {

constexpr std::size_t block_size = 64;

// The per-step shift amounts, four for each of the four rounds.
constexpr int shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The additive constants: the integer part of 2^32 * |sin(i + 1)|.
constexpr std::uint32_t sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// The word each step adds: in order in the first round, then (5i + 1), (3i + 5) and 7i mod 16.
constexpr std::array<std::uint8_t, 64> step_words = [] {
  std::array<std::uint8_t, 64> words{};
  for (std::size_t i = 0; i < 16; ++i) {
    words[i] = static_cast<std::uint8_t>(i);
    words[16 + i] = static_cast<std::uint8_t>((5 * i + 1) % 16);
    words[32 + i] = static_cast<std::uint8_t>((3 * i + 5) % 16);
    words[48 + i] = static_cast<std::uint8_t>((7 * i) % 16);
  }
  return words;
}();

// The four steps of a round from step first on, each written for the variable it changes, so
// that no value moves between the four.
template <int Round, typename Mix>
void four_steps(std::size_t first, const std::uint32_t* words, std::uint32_t& a, std::uint32_t& b,
                std::uint32_t& c, std::uint32_t& d, Mix mix) {
  const auto at = [&](std::size_t i) { return sines[first + i] + words[step_words[first + i]]; };
  a = b + std::rotl(a + mix(b, c, d) + at(0), shifts[Round][0]);
  d = a + std::rotl(d + mix(a, b, c) + at(1), shifts[Round][1]);
  c = d + std::rotl(c + mix(d, a, b) + at(2), shifts[Round][2]);
  b = c + std::rotl(b + mix(c, d, a) + at(3), shifts[Round][3]);
}

}  // namespace

Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void Md5::transform(const std::uint8_t* block) {
  std::uint32_t words[16];
  for (std::size_t i = 0; i < 16; ++i) {
    words[i] = little_endian_32(block + 4 * i);
  }
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  // F and G in forms with fewer steps after the newest value x: F's (x & y) | (~x & z) as a
  // choice through one mask, and G's two halves, which share no bit, added so that the half
  // without x joins the sum early.
  const auto f = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return z ^ (x & (y ^ z));
  };
  const auto g = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (z & x) + (~z & y);
  };
  const auto h = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; };
  const auto i = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); };
  for (std::size_t step = 0; step < 16; step += 4) four_steps<0>(step, words, a, b, c, d, f);
  for (std::size_t step = 16; step < 32; step += 4) four_steps<1>(step, words, a, b, c, d, g);
  for (std::size_t step = 32; step < 48; step += 4) four_steps<2>(step, words, a, b, c, d, h);
  for (std::size_t step = 48; step < 64; step += 4) four_steps<3>(step, words, a, b, c, d, i);
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void Md5::update(std::span<const std::uint8_t> bytes) {
  std::size_t filled = static_cast<std::size_t>(length_ % block_size);
  length_ += bytes.size();
  if (filled > 0) {
    const std::size_t take = std::min(block_size - filled, bytes.size());
    std::copy_n(bytes.begin(), take, block_.begin() + static_cast<std::ptrdiff_t>(filled));
    bytes = bytes.subspan(take);
    filled += take;
    if (filled < block_size) return;
    transform(block_.data());
  }
  while (bytes.size() >= block_size) {
    transform(bytes.data());
    bytes = bytes.subspan(block_size);
  }
  std::copy(bytes.begin(), bytes.end(), block_.begin());
}

Md5Digest Md5::finish() {
  const std::uint64_t bits = length_ * 8;
  // A one bit, zeros up to 56 bytes into a block, then the length in bits, least significant first.
  std::array<std::uint8_t, block_size + 8> padding{};
  padding[0] = 0x80;
  const std::size_t filled = static_cast<std::size_t>(length_ % block_size);
  const std::size_t zeros = filled < 56 ? 56 - filled : block_size + 56 - filled;
  update(std::span(padding).first(zeros));
  std::array<std::uint8_t, 8> length{};
  for (std::size_t i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  update(length);
  Md5Digest digest;
  for (std::size_t i = 0; i < 16; ++i) {
    digest[i] = static_cast<std::uint8_t>(state_[i / 4] >> (8 * (i % 4)));
  }
  return digest;
}

std::string hex_text(const Md5Digest& digest) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * digest.size());
  for (const std::uint8_t byte : digest) {
    text += digits[byte >> 4];
    text += digits[byte & 0xF];
  }
  return text;
}

}  // namespace veldrix
