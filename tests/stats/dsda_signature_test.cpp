/*
 * Checks how a signature text is judged against the MD5 of a demo. Each case passes a text of
 * names, bitmap and digest to check_signature, along with a hash that has taken in the demo but is
 * not finished. The check adds the bitmap's bytes to that hash before it compares digests, so
 * digest_with computes the expected ones by the same steps.
 */
#include "stats/dsda_signature.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace veldrix::stats {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes demo = {109, 3, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 0x80};

// Returned unfinished, so that digest_with and check_signature can each go on from the same state
// with bytes of their own.
Md5 demo_hash() {
  Md5 hash;
  hash.update(demo);
  return hash;
}

// The MD5 of the demo followed by these bytes.
std::string digest_with(const Bytes& after) {
  Md5 hash = demo_hash();
  hash.update(after);
  return hex_text(hash.finish());
}

// The NULs at the end are padding the check has to accept: the text proper stops at the first one.
std::string lump(const std::string& names, const std::string& bitmap, const std::string& digest) {
  return names + "\n0x" + bitmap + "-" + digest + std::string(6, '\0');
}

DsdaSignature signature_of(const std::optional<std::string>& features) {
  return check_signature(features, demo_hash());
}

TEST(DsdaSignature, AMatchingDigestIsValidAndNamesTheFeatures) {
  // Sixteen zero digits are hashed as eight zero bytes. With no bit set, features comes back as an
  // empty string, although the lump still carries a name.
  const std::string zero(16, '0');
  const Bytes eight_zeros(8, 0);
  DsdaSignature none_used =
      signature_of(lump("Tachyeres pteneres", zero, digest_with(eight_zeros)));
  EXPECT_EQ(none_used.verdict, SignatureVerdict::valid);
  EXPECT_EQ(none_used.features, "");

  // The bitmap is hashed least significant byte first, as many bytes as it has digit pairs.
  const DsdaSignature crosshair = signature_of(
      lump("Crosshair,Join", "0000000000000108", digest_with({0x08, 0x01, 0, 0, 0, 0, 0, 0})));
  EXPECT_EQ(crosshair.verdict, SignatureVerdict::valid);
  EXPECT_EQ(crosshair.features, "Crosshair,Join");
  // 32 digits make 16 bytes: the last pair, 08, is hashed first and the leading A0 last.
  Bytes wide(16, 0);
  wide[0] = 0x08, wide[15] = 0xA0;
  EXPECT_EQ(signature_of(lump("Crosshair", std::string("A0").append(28, '0').append("08"),
                              digest_with(wide)))
                .verdict,
            SignatureVerdict::valid);
}

TEST(DsdaSignature, NoLumpOrAnEmptyOneGivesNoVerdict) {
  EXPECT_EQ(signature_of(std::nullopt).verdict, SignatureVerdict::none);
  // Without a lump features stays unset, unlike the empty string of an all-zero bitmap.
  EXPECT_EQ(signature_of(std::nullopt).features, std::nullopt);
  EXPECT_EQ(signature_of("").verdict, SignatureVerdict::none);
}

TEST(DsdaSignature, AnyOtherDigestOrShapeIsInvalid) {
  const std::string bitmap = "0000000000000008";
  const std::string right = digest_with({0x08, 0, 0, 0, 0, 0, 0, 0});
  // The digest is matched with case: the same digits in capitals are refused.
  std::string upper = right;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  const std::string invalid[] = {
      lump("Crosshair", bitmap, digest_with({0, 0, 0, 0, 0, 0, 0, 0x08})),  // the other byte order
      lump("Crosshair", bitmap, digest_with({})),                           // the bitmap left out
      lump("Crosshair", bitmap, upper),
      lump("Crosshair", bitmap, right.substr(0, 31)),
      lump("Crosshair", "000000000000008", right),  // an odd number of digits
      lump("Crosshair", "000000000000000g", right),
      lump("", bitmap, right),
      std::string("Crosshair\n") + bitmap + "-" + right,
      std::string("Crosshair\n0x") + bitmap + right,
      "Crosshair",
      std::string(1, '\0').append(lump("Crosshair", bitmap, right)),
  };
  for (const std::string& text : invalid) {
    EXPECT_EQ(signature_of(text).verdict, SignatureVerdict::invalid) << text;
  }
  // Past the first NUL nothing counts.
  EXPECT_EQ(signature_of(lump("Crosshair", bitmap, right) + "garbage").verdict,
            SignatureVerdict::valid);
}

}  // namespace
}  // namespace veldrix::stats
