#include "app/driver.hpp"

#include <gtest/gtest.h>

#include "support/memory_files.hpp"
#include "support/string_sink.hpp"

namespace veldrix::app {
namespace {

using testing::demo_bytes;
using testing::header_bytes;
using testing::MemoryFiles;
using testing::StringSink;
using testing::unix_lines;

constexpr std::string_view usage_screen =
    "Syntax: VELDRIX [FILENAME] [Options]\r\n"
    "You do not need to add the extenstion .LMP\r\n"
    "\r\n"
    "Available Options are:\r\n"
    "-WARP [Level #] - Changes the Level number in the LMP\r\n"
    "-VIEW           - Changes the player from which the LMP is viewed\r\n"
    "\r\n"
    "Read the text file for more information.\r\n"
    " == \r\n"
    "VELDRIX v1.12, by the VELDRIX developers\r\n";

constexpr std::string_view trailer =
    " == \r\n"
    "VELDRIX v1.12, by the VELDRIX developers\r\n"
    "Use /? for a list of Command-Line options\r\n";

struct RunOutcome {
  int status;
  std::string output;
};

RunOutcome run_on(std::string_view tail, MemoryFiles& files) {
  StringSink sink;
  int status = -1;
  {
    console::ConsoleWriter writer(console::Destination::stream, 80, sink);
    status = run(tail, writer, files);
  }
  EXPECT_EQ(files.open_count(), 0u) << "a file was left open by: " << tail;
  return {status, sink.text};
}

std::string trap_for(std::string_view name) {
  return "Error: Could Not Open File: " + std::string(name) + "\r\n\r\n" +
         std::string(usage_screen);
}

TEST(Driver, HelpRequestShowsTheUsageScreenOnly) {
  MemoryFiles files;
  for (const std::string_view tail : {"", "  ", "/?", "-?"}) {
    const RunOutcome result = run_on(tail, files);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, usage_screen);
  }
  EXPECT_EQ(files.opens, 0u);
}

TEST(Driver, FailuresEndInTheTrapWithTheNameAsItStood) {
  MemoryFiles files;
  files.files["GAME.LMP"] = demo_bytes(header_bytes({109, 2, 1, 1, 0, 0, 0, 0, 0, 1}), 10);
  const std::pair<std::string_view, std::string> cases[] = {
      {"nofile", trap_for("NOFILE.LMP")},
      {"/? GAME", trap_for("/? GAME.LMP")},
      {"NOFILE -WARP 5", "NOFILE -WARP 5\r\n" + trap_for("NOFILE.LMP")},
      {"GAME -WARP %", "GAME -WARP %\r\n" + trap_for("GAME")},
      {"GAME -WARP -5", "GAME -WARP -5\r\n" + trap_for("GAME.LMP")},
      {"GAME -WARP 33",
       "GAME -WARP 33\r\nError: Level number too high: 33\r\n\r\n" + std::string(usage_screen)},
  };
  const testing::Bytes before = files.files["GAME.LMP"];
  for (const auto& [tail, output] : cases) {
    const RunOutcome result = run_on(tail, files);
    EXPECT_EQ(result.status, 1) << tail;
    EXPECT_EQ(result.output, output) << tail;
  }
  EXPECT_EQ(files.files["GAME.LMP"], before);
  EXPECT_EQ(files.writes, 0u);
}

TEST(Driver, ReportIsFollowedByTheTrailer) {
  MemoryFiles files;
  files.files["DEMO1.LMP"] = demo_bytes(header_bytes({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}), 4375);
  const RunOutcome result = run_on("demo1", files);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output,
            "File Name   : DEMO1.LMP,   Version      : 109\r\n"
            "Game        : Doom, or Doom 2\r\n"
            "Episode     : 1 \r\n"
            "Mission     : 3 \r\n"
            "Skill Level : 3 - Hurt Me Plenty.\r\n"
            "-NoMonsters : No\r\n"
            "-Respawn    : No\r\n"
            "-Fast       : No\r\n"
            "# of Players: 1 \r\n"
            "Perspective : 1 - Green\r\n"
            "Duration    : 4375 (Game Tics), 2:05 (Minutes)\r\n" +
                std::string(trailer));
}

TEST(Driver, RewriteComesBeforeTheReport) {
  MemoryFiles files;
  files.files["DEMO2.LMP"] = demo_bytes(header_bytes({109, 3, 1, 1, 0, 0, 1, 0, 0, 1}), 2065);
  files.files["COOP.LMP"] =
      demo_bytes(header_bytes({109, 4, 2, 5, 0, 0, 0, 0, 3, 1, 1, 1, 1}), 14700);
  const RunOutcome warp = run_on("demo2 -warp 12", files);
  EXPECT_EQ(warp.status, 0);
  EXPECT_TRUE(unix_lines(warp.output)
                  .starts_with("DEMO2 -WARP 12\nFile Name   : DEMO2.LMP,   Version      : "
                               "109\nGame        : Doom 2\n"
                               "Episode     : 1 \nMission     : 1 --> 12 \n"))
      << warp.output;
  const RunOutcome view = run_on("coop -view", files);
  EXPECT_NE(unix_lines(view.output).find("\nPerspective : 4 - Red --> 1 - Green\n"),
            std::string::npos)
      << view.output;
  EXPECT_EQ(files.files["DEMO2.LMP"][3], 12);
  EXPECT_EQ(files.files["COOP.LMP"][8], 0);
}

TEST(Driver, HeaderWithNoPlayerPresentFailsWithoutAReportLine) {
  MemoryFiles files;
  files.files["EMPTY.LMP"] = {};
  files.files["NOONE.LMP"] = demo_bytes(header_bytes({109, 2, 1, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0}), 0);
  const testing::Bytes before = files.files["NOONE.LMP"];
  EXPECT_EQ(run_on("empty", files).output, trap_for("EMPTY.LMP"));
  EXPECT_EQ(run_on("noone -view", files).output, trap_for("NOONE.LMP"));
  EXPECT_EQ(files.files["NOONE.LMP"], before);
}

}  // namespace
}  // namespace veldrix::app
