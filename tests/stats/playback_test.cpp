/*
 * Checks the two parsers of playback text and the lookup by key. read_level_stats turns lines into
 * levels and leaves counts a line lacks unset; read_analysis turns lines into ordered pairs of key
 * and value, which analysis_value searches once a Playback holds them.
 */
#include "stats/playback.hpp"

#include <gtest/gtest.h>

namespace veldrix::stats {
namespace {

TEST(LevelStats, FieldsAreReadByTheirLabels) {
  // dsda-doom's own line (trailing blank and all), one with CR LF and fields the archive's
  // scripts do not know between the labels, and one that gives no counts.
  const std::vector<FinishedLevel> levels = read_level_stats(
      "MAP01 - 0:00.37 (0:00)  K: 0/1  I: 0/0  S: 0/0 \n"
      "\n"
      "E1M2 - 1:02.97 (1:03)  K: 12/40 (6+6)  I: 3/9  S: 1/2  extra\r\n"
      "MAP03 - 0:10.00 (1:13)\n");
  // Four lines give three levels, as the blank one is skipped. The assert ends the test before a
  // shorter list could be indexed.
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].map, "MAP01");
  EXPECT_EQ(levels[0].time, "0:00.37");
  EXPECT_EQ(levels[0].total, "0:00");
  EXPECT_EQ(levels[0].kills->found, 0);
  EXPECT_EQ(levels[0].kills->total, 1);
  EXPECT_EQ(levels[0].line, "MAP01 - 0:00.37 (0:00)  K: 0/1  I: 0/0  S: 0/0");
  EXPECT_EQ(levels[1].map, "E1M2");
  EXPECT_EQ(levels[1].total, "1:03");
  EXPECT_EQ(levels[1].kills->found, 12);
  EXPECT_EQ(levels[1].items->total, 9);
  EXPECT_EQ(levels[1].secrets->found, 1);
  // This is the last letter of "extra": the CR is cut, the unknown text kept.
  EXPECT_EQ(levels[1].line.back(), 'a');
  EXPECT_EQ(levels[2].total, "1:13");
  EXPECT_FALSE(levels[2].kills);
  EXPECT_FALSE(levels[2].secrets);
}

TEST(Analysis, EveryKeyKeptAsWrittenInOrder) {
  const std::vector<std::pair<std::string, std::string>> entries =
      read_analysis("skill 4\r\n100k 1\ncategory UV Max\nnew_key  two words \n\nlonely\n");
  // Only the first blank parts key from value, so new_key keeps its second one; blanks and CR at
  // the line's end are dropped.
  const std::vector<std::pair<std::string, std::string>> expected = {{"skill", "4"},
                                                                     {"100k", "1"},
                                                                     {"category", "UV Max"},
                                                                     {"new_key", " two words"},
                                                                     {"lonely", ""}};
  EXPECT_EQ(entries, expected);
  Playback playback;
  playback.analysis = entries;
  EXPECT_EQ(analysis_value(playback, "category"), "UV Max");
  EXPECT_FALSE(analysis_value(playback, "reality"));
}

}  // namespace
}  // namespace veldrix::stats
