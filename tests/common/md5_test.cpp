/*
 * Checks Md5 against known digests, first with each text given in a single update, then with the
 * same bytes cut into pieces of several sizes. Both ways end in finish, whose digest is compared
 * as hexadecimal text.
 */
#include "common/md5.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace veldrix {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  // The span only views the text's bytes, so the text must outlive its use.
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string md5_text(std::string_view text) {
  Md5 hash;
  hash.update(bytes_of(text));
  return hex_text(hash.finish());
}

TEST(Md5, GivesTheDigestsOfTheRfc1321TestSuite) {
  const struct {
    const char* text;
    const char* digest;
  } suite[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& vector : suite) EXPECT_EQ(md5_text(vector.text), vector.digest) << vector.text;
}

// The padding at the lengths around a block's end (digests from Python's hashlib), the bytes fed
// whole and in pieces that cut across the blocks.
TEST(Md5, PadsEveryLengthAroundABlocksEndHoweverTheBytesAreCut) {
  // MD5 adds one marker byte and an eight-byte length, then fills up to 64. With 55 bytes that
  // makes exactly one block (55 + 9 = 64), while 56 need a second; 119 and 120 are the same edge
  // one block on.
  const struct {
    std::size_t length;
    const char* digest;
  } lengths[] = {
      {55, "04364420e25c512fd958a70738aa8f72"},  {56, "668a72d5ba17f08e62dabcafad6db14b"},
      {63, "7dc2ca208106a2f703567bdff99d8981"},  {64, "c1bb4f81d892b2d57947682aeb252456"},
      {65, "1bc932052302d074bdec39795fe00cf6"},  {119, "ab347a5f68c8a443cfcddc633f12c24f"},
      {120, "fb98667f98096de92620b64f46e1c5b5"}, {200, "30a83621ce5422fbdfdd539777458c78"}};
  for (const auto& [length, digest] : lengths) {
    const std::string text(length, 'x');
    // A piece of the full length is one update, 64 keeps to the block size, and 7 leaves a part
    // block between updates.
    for (const std::size_t piece : {length, std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
      Md5 hash;
      for (std::size_t at = 0; at < length; at += piece) {
        // substr stops at the end of the text, so the last piece may be short: 200 bytes in sevens
        // end with 4.
        hash.update(bytes_of(std::string_view(text).substr(at, piece)));
      }
      EXPECT_EQ(hex_text(hash.finish()), digest) << length << " bytes in pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace veldrix
