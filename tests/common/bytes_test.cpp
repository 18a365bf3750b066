// The little-endian reader, the ASCII case and the byte buffer every layer shares.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/ascii_case.hpp"
#include "common/byte_buffer.hpp"
#include "common/little_endian.hpp"

namespace veldrix {
namespace {

TEST(LittleEndian, LeastSignificantByteFirstSignedInTwosComplement) {
  constexpr std::uint8_t bytes[] = {0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0x00, 0x80};
  EXPECT_EQ(little_endian_32(bytes), 0x12345678u);
  EXPECT_EQ(little_endian_32(bytes + 4), 0x8000FFFEu);
  EXPECT_EQ(little_endian_16(bytes), 0x5678);
  EXPECT_EQ(little_endian_16(bytes + 4), -2);
  EXPECT_EQ(little_endian_16(bytes + 6), -32768);
  EXPECT_EQ(little_endian<std::uint64_t>(bytes), 0x8000FFFE12345678u);
  static_assert(little_endian_32(bytes) == 0x12345678u);
}

TEST(AsciiCase, OnlyTheAsciiLettersChange) {
  EXPECT_EQ(upper_cased("demo1.lmp az AZ @[`{ \xE9\xC3\xA9"), "DEMO1.LMP AZ AZ @[`{ \xE9\xC3\xA9");
  EXPECT_TRUE(equal_ignoring_case("FreeDoom1.WAD", "freedoom1.wad"));
  EXPECT_TRUE(equal_ignoring_case("", ""));
  EXPECT_FALSE(equal_ignoring_case("doom.wad", "doom.wa"));
  EXPECT_FALSE(equal_ignoring_case("@", "`"));  // one apart from 'A' and 'a', as the case bit is
  EXPECT_FALSE(equal_ignoring_case("\xC9", "\xE9"));  // Latin-1's É and é are no ASCII
}

// Pieces go on at the end past the room in place and past the room first asked for; what was
// written stays, whichever way it went in.
TEST(ByteBuffer, GrowsPastItsRoomKeepingEveryByte) {
  const auto fill = [](auto& buffer) {
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
      const std::string piece = std::to_string(i);
      if (i % 3 == 0) {
        buffer.put(piece);
      } else if (i % 3 == 1) {
        for (const char c : piece) buffer.put(c);
      } else {
        char* at = buffer.room_for(piece.size() + 10);
        buffer.end_at(std::copy(piece.begin(), piece.end(), at));
      }
      expected += piece;
    }
    EXPECT_EQ(buffer.text(), expected);
    EXPECT_EQ(buffer.size(), expected.size());
    return expected;
  };
  ByteBuffer<16> in_place;
  fill(in_place);
  in_place.clear();
  EXPECT_TRUE(in_place.empty());
  fill(in_place);
  ByteBuffer<0> heap_only(1);
  const std::string expected = fill(heap_only);
  EXPECT_EQ(std::move(heap_only).take(), expected);
}

}  // namespace
}  // namespace veldrix
