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
  StringSink sink;
  {
    ConsoleWriter writer(Destination::stream, 80, sink);
    print_report(writer, options, header, rewrite);
  }
  return sink.text;
}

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
  EXPECT_EQ(report(options, header, demo::RewriteResult{1}), testing::warp_report);
}

TEST(Report, ViewShowsThePreviousPlayerWithAnArrow) {
  const ReportRequest options{"COOP.LMP", false, true};
  EXPECT_EQ(report(options, header_with(2, 5, 5, 4, 0, 420)), testing::view_report);
}

std::string line(const std::string& text, std::size_t index) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

TEST(Report, ArrowFormsAndNamesOutsideTheTables) {
  struct Case {
    ReportRequest options;
    demo::DemoHeader header;
    std::size_t line;
    std::string_view expected;
  };
  demo::DemoHeader switches = header_with(1, 1, 1, 1, 0, 0);
  switches.no_monsters = 255;
  switches.respawn = 1;
  const Case cases[] = {
      {{"A.LMP", false, true},
       header_with(1, 1, 1, 1, 0, 0),
       9,
       "Perspective : 1 - Green --> 1 - Green"},
      {{"A.LMP", false, true},
       header_with(1, 1, 1, 2, 1, 0),
       9,
       "Perspective : 1 - Green --> 2 - Indigo"},
      {{"A.LMP", true, true}, header_with(1, 7, 1, 2, 0, 0), 3, "Mission     : 0 --> 7 "},
      {{"A.LMP", true, true},
       header_with(1, 7, 1, 2, 0, 0),
       9,
       "Perspective : 2 - Indigo --> 1 - Green"},
      {{"A.LMP", false, false}, header_with(1, 1, 7, 1, 9, 0), 4, "Skill Level : 7 - Unknown"},
      {{"A.LMP", false, false}, header_with(1, 1, 0, 1, 9, 0), 4, "Skill Level : 0 - Unknown"},
      {{"A.LMP", false, false}, header_with(1, 1, 1, 1, 9, 0), 9, "Perspective : 10 - Unknown"},
      {{"A.LMP", false, false}, switches, 5, "-NoMonsters : Yes"},
      {{"A.LMP", false, false}, switches, 6, "-Respawn    : Yes"},
      {{"A.LMP", false, false}, switches, 7, "-Fast       : No"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line(unix_lines(report(c.options, c.header)), c.line), c.expected);
  }
}

TEST(Report, GameName) {
  const std::tuple<std::int16_t, std::int16_t, std::string_view> cases[] = {
      {2, 12, "Doom"},           {3, 1, "Doom"},    {1, 10, "Doom 2"},
      {1, 9, "Doom, or Doom 2"}, {0, 10, "Doom 2"}, {0, 0, "Doom, or Doom 2"}};
  for (const auto& [episode, mission, name] : cases) {
    EXPECT_EQ(game_name(header_with(episode, mission, 1, 1, 0, 0)), name)
        << episode << " " << mission;
  }
}

TEST(Report, DurationText) {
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

TEST(Report, LongFileNameStaysOneLineOnTheStream) {
  const std::string name(150, 'N');
  const std::string text = report({name + ".LMP", false, false}, header_with(1, 1, 1, 1, 0, 0));
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "File Name   : " + name + ".LMP,   Version      : 109");
}

}  // namespace
}  // namespace veldrix::console
