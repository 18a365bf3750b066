#include "common/utf8.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <tuple>

namespace veldrix {
namespace {

TEST(Utf8, OnlyAWellFormedSequenceOfTwoToFourBytesCounts) {
  using namespace std::string_view_literals;
  const std::tuple<std::string_view, std::size_t, char32_t> cases[] = {
      {"\xC2\x80"sv, 2, 0x80},
      {"\xC3\xA9 and more"sv, 2, 0xE9},
      {"\xDF\xBF"sv, 2, 0x7FF},
      {"\xE0\xA0\x80"sv, 3, 0x800},
      {"\xED\x9F\xBF"sv, 3, 0xD7FF},
      {"\xEF\xBF\xBD"sv, 3, 0xFFFD},
      {"\xF0\x90\x80\x80"sv, 4, 0x10000},
      {"\xF4\x8F\xBF\xBF"sv, 4, 0x10FFFF},
      {"A"sv, 0, 0},                  // ASCII is no sequence
      {"\x80"sv, 0, 0},               // a continuation byte first
      {"\xC0\x80"sv, 0, 0},           // overlong
      {"\xC1\xBF"sv, 0, 0},           // overlong
      {"\xE0\x9F\xBF"sv, 0, 0},       // overlong
      {"\xF0\x8F\xBF\xBF"sv, 0, 0},   // overlong
      {"\xED\xA0\x80"sv, 0, 0},       // a surrogate
      {"\xF4\x90\x80\x80"sv, 0, 0},   // past U+10FFFF
      {"\xF5\x80\x80\x80"sv, 0, 0},   // no lead byte
      {"\xE2\x82"sv, 0, 0},           // cut short
      {"\xE2\x28\xA1"sv, 0, 0},       // no continuation
      {"\xF0\x90\x80\x41"sv, 0, 0}};  // no continuation at the end
  for (const auto& [bytes, length, code_point] : cases) {
    char32_t found = 0;
    EXPECT_EQ(utf8_sequence(bytes, found), length) << ::testing::PrintToString(bytes);
    if (length > 0) {
      EXPECT_EQ(found, code_point) << ::testing::PrintToString(bytes);
    }
  }
}

}  // namespace
}  // namespace veldrix
