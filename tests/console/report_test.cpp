/*
 * Prints demo headers through print_report into a string and compares the whole text, one line of
 * it or its ending. header_with builds the common header, the tests change single fields, and
 * report runs it through a stream writer 80 columns wide. game_mode_name and duration_text are
 * also checked directly, without a report.
 */
#include "console/report.hpp"

#include <gtest/gtest.h>

#include "support/expected_output.hpp"
#include "support/string_sink.hpp"

namespace veldrix::console {
namespace {

using testing::StringSink;
using testing::unix_lines;

std::string report(const ReportRequest& options, const demo::DemoHeader& header,
                   demo::RewriteResult rewrite = {}) {
  // The sink is declared outside the block so that it outlives the writer. The writer is gone
  // before the text is read, as it can hold output back until then.
  StringSink sink;
  {
    ConsoleWriter writer(Destination::stream, 80, sink);
    print_report(writer, options, header, rewrite);
  }
  return sink.text;
}

// Derives the tics from the seconds at 35 a second, so 125 seconds give 4375. Fields not set here
// keep the defaults of DemoHeader, and the tests set those they need afterwards.
demo::DemoHeader header_with(std::int16_t episode, std::int16_t mission, std::int16_t skill,
                             std::int16_t players, std::int16_t console_player,
                             std::int64_t seconds) {
  demo::DemoHeader header;
  header.version = 109;
  header.episode = episode;
  header.mission = mission;
  header.skill_number = skill;
  header.player_count = players;
  header.console_player = console_player;
  header.seconds = seconds;
  header.tics = seconds * 35;
  return header;
}

TEST(Report, PlainReport) {
  const ReportRequest options{"DEMO1.LMP", false, false};
  EXPECT_EQ(report(options, header_with(1, 3, 3, 1, 0, 125)), testing::plain_report);
}

TEST(Report, WarpShowsTheOldMissionWithAnArrow) {
  const ReportRequest options{"DEMO2.LMP", true, false};
  demo::DemoHeader header = header_with(1, 12, 4, 1, 0, 59);
  header.fast = 1;
  // The rewrite result carries the value from before the change and the header the one after it:
  // mission 1 was replaced by 12.
  EXPECT_EQ(report(options, header, demo::RewriteResult{1}), testing::warp_report);
}

TEST(Report, ViewShowsThePreviousPlayerWithAnArrow) {
  const ReportRequest options{"COOP.LMP", false, true};
  // The second value is the earlier viewer, counted from 0 like console_player: 3 is player 4, and
  // the new viewer 0 is player 1.
  EXPECT_EQ(report(options, header_with(2, 5, 5, 4, 0, 420), demo::RewriteResult{5, 3}),
            testing::view_report);
}

// Counts lines from 0, so 9 is the Perspective line. The text must have the line asked for: when
// no line feed is left, find gives npos, npos + 1 is 0, and the search begins again at the top.
std::string line(const std::string& text, std::size_t index) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

TEST(Report, ArrowFormsAndNamesOutsideTheTables) {
  struct Case {
    ReportRequest options;
    demo::DemoHeader header;
    demo::RewriteResult before;
    std::size_t line;
    std::string_view expected;
  };
  // Any of these switches counts as on when it is not zero, so 255 and 1 both print Yes; fast
  // keeps its default and prints No.
  demo::DemoHeader switches = header_with(1, 1, 1, 1, 0, 0);
  switches.no_monsters = 255;
  switches.respawn = 1;
  const ReportRequest plain{"A.LMP", false, false};
  const ReportRequest view{"A.LMP", false, true};
  const ReportRequest both{"A.LMP", true, true};
  // Viewers are stored from 0 and printed from 1, so an earlier viewer of 1 shows as "2 - Indigo"
  // and a console_player of 9 as "10 - Unknown". Skill numbers print as they are stored. With both
  // options set, one report has an arrow on the Mission line and another on the Perspective line.
  const Case cases[] = {
      {view, header_with(1, 1, 1, 1, 0, 0), {1, 0}, 9, "Perspective : 1 - Green --> 1 - Green"},
      {view, header_with(1, 1, 1, 2, 1, 0), {1, 0}, 9, "Perspective : 1 - Green --> 2 - Indigo"},
      // The viewer as it was read, even one on no slot.
      {view, header_with(1, 1, 1, 1, 0, 0), {1, 5}, 9, "Perspective : 6 - Unknown --> 1 - Green"},
      {view, header_with(1, 1, 1, 2, 2, 0), {1, 7}, 9, "Perspective : 8 - Unknown --> 3 - Brown"},
      {both, header_with(1, 7, 1, 2, 0, 0), {0, 1}, 3, "Mission     : 0 --> 7 "},
      {both, header_with(1, 7, 1, 2, 0, 0), {0, 1}, 9, "Perspective : 2 - Indigo --> 1 - Green"},
      {plain, header_with(1, 1, 7, 1, 9, 0), {}, 4, "Skill Level : 7 - Unknown"},
      {plain, header_with(1, 1, 0, 1, 9, 0), {}, 4, "Skill Level : 0 - Unknown"},
      {plain, header_with(1, 1, 1, 1, 9, 0), {}, 9, "Perspective : 10 - Unknown"},
      {plain, switches, {}, 5, "-NoMonsters : Yes"},
      {plain, switches, {}, 6, "-Respawn    : Yes"},
      {plain, switches, {}, 7, "-Fast       : No"},
  };
  for (const Case& c : cases) {
    // The expected texts hold no carriage returns, so the line ends are converted before the line
    // is cut out.
    EXPECT_EQ(line(unix_lines(report(c.options, c.header, c.before)), c.line), c.expected);
  }
}

TEST(Report, TheFormatAndFooterLinesFollowTheDuration) {
  demo::DemoHeader header = header_with(1, 3, 4, 1, 0, 7);
  // Without a version the first line says "none" and the game line names both games. The 7 seconds
  // appear as 245 tics, from 7 * 35.
  header.version = std::nullopt;
  header.format = "Doom 1.2, complevel 0";
  header.recorded_by = "dsda-doom 0.25.6";
  header.command_line = "-iwad \"freedoom1.wad\" -fast";
  EXPECT_EQ(unix_lines(report({"A.LMP", false, false}, header)),
            "File Name   : A.LMP,   Version      : none\n"
            "Game        : Doom, or Doom 2\n"
            "Episode     : 1 \n"
            "Mission     : 3 \n"
            "Skill Level : 4 - Ultra-Violence.\n"
            "-NoMonsters : No\n"
            "-Respawn    : No\n"
            "-Fast       : No\n"
            "# of Players: 1 \n"
            "Perspective : 1 - Green\n"
            "Duration    : 245 (Game Tics), 0:07 (Minutes)\n"
            "Format      : Doom 1.2, complevel 0\n"
            "Recorded by : dsda-doom 0.25.6\n"
            "Command line: -iwad \"freedoom1.wad\" -fast\n");
  // Each only when it applies; an empty lump still shows its label.
  header.format = std::nullopt;
  header.recorded_by = "";
  header.command_line = std::nullopt;
  const std::string text = unix_lines(report({"A.LMP", false, false}, header));
  // The ending starts at the Duration line, which proves that no Format line comes between, and
  // stops after the label, which proves that no Command line follows.
  EXPECT_TRUE(text.ends_with("(Minutes)\nRecorded by : \n")) << text;
}

// The game mode comes before the Format line and the warnings after it, one line for each warning
// in the order of the list.
TEST(Report, GameModeAndWarningsStandAroundTheFormatLines) {
  demo::DemoHeader header = header_with(1, 3, 4, 2, 0, 7);
  header.deathmatch = 2;
  header.format = "Boom 2.02, complevel 9";
  header.warnings = {"one", "two"};
  const std::string text = unix_lines(report({"A.LMP", false, false}, header));
  EXPECT_TRUE(
      text.ends_with("(Minutes)\nGame mode   : Altdeath\nFormat      : Boom 2.02, "
                     "complevel 9\nWarning     : one\nWarning     : two\n"))
      << text;
}

TEST(Report, GameModeName) {
  // Mode 0 gets a name only with two players or more, while the other modes are named even for
  // one. A mode outside the known ones shows its number, and a missing one has no name whatever
  // the players.
  const std::tuple<std::optional<std::int16_t>, int, std::optional<std::string>> cases[] = {
      {std::nullopt, 4, std::nullopt},
      {0, 1, std::nullopt},
      {0, 2, "Cooperative"},
      {0, 4, "Cooperative"},
      {1, 1, "Deathmatch"},
      {1, 3, "Deathmatch"},
      {2, 2, "Altdeath"},
      {3, 2, "Unknown (3)"},
      {255, 1, "Unknown (255)"},
  };
  for (const auto& [deathmatch, players, name] : cases) {
    EXPECT_EQ(game_mode_name(deathmatch, players), name) << deathmatch.value_or(-1) << players;
  }
}

TEST(Report, DurationText) {
  // The first character is the sign position, blank unless negative. Minutes round down and
  // seconds stay from 0 to 59, so -1 is minute -1 plus 59 seconds. Minutes are not turned into
  // hours, and they go past 16 bits: 1966081 is 32768 * 60 + 1.
  const std::pair<std::int64_t, std::string_view> cases[] = {{0, " 0:00"},
                                                             {30, " 0:30"},
                                                             {31, " 0:31"},
                                                             {59, " 0:59"},
                                                             {60, " 1:00"},
                                                             {125, " 2:05"},
                                                             {3599, " 59:59"},
                                                             {3600, " 60:00"},
                                                             {-1, "-1:59"},
                                                             {1966081, " 32768:01"},
                                                             {INT64_MAX, " 153722867280912930:07"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(duration_text(seconds), text) << seconds;
}

// The name alone is wider than the writer's 80 columns. The version must be printed in the same
// item as the name, since the fit rule would move a further item to a new line.
TEST(Report, LongFileNameStaysOneLineOnTheStream) {
  const std::string name(150, 'N');
  const std::string text = report({name + ".LMP", false, false}, header_with(1, 1, 1, 1, 0, 0));
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "File Name   : " + name + ".LMP,   Version      : 109");
}

}  // namespace
}  // namespace veldrix::console
