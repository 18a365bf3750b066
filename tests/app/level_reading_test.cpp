/*
 * Checks read_level_text first on texts of up to two characters, then on longer ones. The texts go
 * through level_of, so a case can expect either a number or nothing.
 */
#include "app/level_reading.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "common/run_failure.hpp"

namespace veldrix::app {
namespace {

// The level the text reads as; nothing when it cannot be read, which fails as unreadable_number.
std::optional<int> level_of(std::string_view text) {
  const Outcome<std::int16_t> level = read_level_text(text);
  if (level) return *level;
  // This check does not stop the test, so a failure of another kind is reported even where the
  // caller expects nothing.
  EXPECT_EQ(level.failure().kind, FailureKind::unreadable_number) << text;
  return std::nullopt;
}

TEST(LevelReading, ReadsEveryFormOfTheLevelText) {
  // A text with no digits to read gives 0, and an exponent letter without digits adds nothing:
  // "1E" is 1.
  const std::pair<std::string_view, int> cases[] = {
      {"5", 5},   {"05", 5},  {"5 ", 5},  {" 5", 5},  {"12", 12}, {"-5", -5}, {"", 0},   {"-", 0},
      {"+", 0},   {".", 0},   {"E1", 0},  {"D1", 0},  {"AB", 0},  {"1E", 1},  {"1D", 1}, {"1.", 1},
      {"1X", 1},  {"1-", 1},  {"1#", 1},  {"1!", 1},  {"1%", 1},  {"1&", 1},  {".5", 0}, {".6", 1},
      {".1", 0},  {".9", 1},  {"&7", 7},  {"&H", 0},  {"&O", 0},  {"&8", 0},  {"&", 0},  {"&X", 0},
      {"\t7", 7}, {"\n7", 7}, {"99", 99}, {"-9", -9}, {"+7", 7},  {"- ", 0},  {"#", 0},  {"!", 0},
  };
  for (const auto& [text, level] : cases) EXPECT_EQ(level_of(text), level) << text;
}

TEST(LevelReading, TypeMarkAfterAnythingButAPlainWholeNumberFails) {
  for (const std::string_view text :
       {"%1", "%", "&%", "&&", "-%", "+&", ".&", ".%", "E%", "D&", " %", "-&"}) {
    EXPECT_EQ(level_of(text), std::nullopt) << text;
  }
}

TEST(LevelReading, LongerTextsReadInFullWithinSixteenBits) {
  // A half goes to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4.
  EXPECT_EQ(level_of("2.5"), 2);
  EXPECT_EQ(level_of("3.5"), 4);
  EXPECT_EQ(level_of("1E2"), 100);
  EXPECT_EQ(level_of("&H1F"), 31);
  EXPECT_EQ(level_of("1 2"), 12);
  EXPECT_EQ(level_of("0E999"), 0);
  // Both values lie past 32767, the largest std::int16_t, and must fail rather than wrap.
  EXPECT_EQ(level_of("1E9"), std::nullopt);
  EXPECT_EQ(level_of("99999"), std::nullopt);
}

}  // namespace
}  // namespace veldrix::app
