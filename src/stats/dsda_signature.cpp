/*
 * Splits the lump's text into names, bitmap and stored digest, then completes the demo's running
 * MD5 with the bitmap and compares the two. The verdict starts as none, turns invalid once there
 * is a lump to check, and becomes valid only at the final match, so the steps between can simply
 * return.
 */
#include "stats/dsda_signature.hpp"

#include <string_view>
#include <vector>

namespace veldrix::stats {

namespace {

constexpr std::string_view no_features = "Tachyeres pteneres";
constexpr std::string_view bitmap_start = "\n0x";
constexpr std::size_t signature_digits = 32;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bitmap's bytes, least significant first, from its hex digits; none when they are not an even
// number of hex digits.
std::optional<std::vector<std::uint8_t>> bitmap_bytes(std::string_view digits) {
  if (digits.empty() || digits.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(digits.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = hex_value(digits[2 * i]);
    const int low = hex_value(digits[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // The first pair of digits is the most significant byte and goes last: "0102" becomes the
    // bytes 02, 01.
    bytes[bytes.size() - 1 - i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return bytes;
}

}  // namespace

DsdaSignature check_signature(const std::optional<std::string>& features_lump, Md5 demo_hash) {
  DsdaSignature signature;
  if (!features_lump || features_lump->empty()) return signature;
  std::string_view text(*features_lump);
  text = text.substr(0, text.find('\0'));
  const std::string_view names = text.substr(0, text.find('\n'));
  signature.features = names == no_features ? std::string() : std::string(names);
  signature.verdict = SignatureVerdict::invalid;

  // The newline that ended names is still at the front of rest, where bitmap_start expects it.
  std::string_view rest = text.substr(names.size());
  if (names.empty() || !rest.starts_with(bitmap_start)) return signature;
  rest.remove_prefix(bitmap_start.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return signature;
  const std::optional<std::vector<std::uint8_t>> bitmap = bitmap_bytes(rest.substr(0, dash));
  // substr stops at the end of the text, so a digest cut short shows up as a size below 32.
  const std::string_view stored = rest.substr(dash + 1, signature_digits);
  if (!bitmap || stored.size() != signature_digits) return signature;

  demo_hash.update(*bitmap);
  if (stored == hex_text(demo_hash.finish())) signature.verdict = SignatureVerdict::valid;
  return signature;
}

}  // namespace veldrix::stats
