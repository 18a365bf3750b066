// The real binary on files a user may point it at by mistake, on maps a game lacks and on names
// that hold an option word: every refusal leaves the file as it was.
#include <gtest/gtest.h>

#include <tuple>

#include "e2e/process.hpp"
#include "support/demo_builder.hpp"
#include "support/expected_output.hpp"
#include "support/footer_builder.hpp"

namespace veldrix::testing {
namespace {

namespace fs = std::filesystem;

class FileSafety : public ::testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args) {
    return run_veldrix(args, {.directory = folder.path(), .run_as = {}});
  }
  void put(const std::string& name, const std::string& bytes) {
    write_file(folder.path() / name, bytes);
  }
  std::string file(const std::string& name) { return read_file(folder.path() / name); }

  ScratchFolder folder;
};

// The report lines of a one-player 13-byte demo of the given episode and map, up to Duration.
std::string report_lines(const std::string& name, int episode, const std::string& mission,
                         const std::string& game, const std::string& duration) {
  return crlf("File Name   : " + name + ",   Version      : 109\nGame        : " + game +
              "\nEpisode     : " + std::to_string(episode) + " \nMission     : " + mission +
              "\nSkill Level : 3 - Hurt Me Plenty.\n-NoMonsters : No\n-Respawn    : No\n"
              "-Fast       : No\n# of Players: 1 \nPerspective : 1 - Green\nDuration    : " +
              duration + "\n");
}

TEST_F(FileSafety, FilesThatAreNoDemoAreRefusedUnchanged) {
  const fs::path iwad = "/usr/share/games/doom/freedoom2.wad";
  // A copy of a whole IWAD where one is installed, else its first bytes are enough.
  put("X.LMP", fs::exists(iwad) ? read_file(iwad)
                                : std::string("IWAD\x05\0\0\0\x40\0\0\0", 12) + std::string(64, 1));
  put("Z.LMP", std::string("FORM\0\0\x01\0ZDEMZDHD", 16) + std::string(40, 1));
  put("E.LMP", std::string("\xFF"
                           "ETERN\0",
                           7) +
                   std::string(120, 1));
  // A file that begins as a zip archive is read as one: this one has no directory, and no demo
  // inside an archive is patched.
  put("P.LMP", std::string("PK\x03\x04\x14\0\0\0", 8) + std::string(60, 1));
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"X", "a WAD file, not a demo", "a WAD file, not a demo"},
      {"Z", "a ZDoom demo, which this tool does not read",
       "a ZDoom demo, which this tool does not read"},
      {"E", "an Eternity Engine demo, which this tool does not read",
       "an Eternity Engine demo, which this tool does not read"},
      {"P", "damaged archive: no end of directory record",
       "a demo inside a zip archive cannot be patched: extract it first"},
  };
  for (const auto& [name, reason, warp_reason] : cases) {
    SCOPED_TRACE(name);
    const std::string before = file(name + ".LMP");
    const RunResult report = run({name});
    EXPECT_EQ(report.status, 1);
    EXPECT_EQ(report.output, trap_for(name + ".LMP"));
    EXPECT_EQ(report.errors, "veldrix: " + name + ".LMP: " + reason + "\n");
    const RunResult warp = run({name, "-WARP", "5"});
    EXPECT_EQ(warp.status, 1);
    EXPECT_EQ(warp.output, name + " -WARP 5\r\n" + trap_for(name + ".LMP"));
    EXPECT_EQ(warp.errors, "veldrix: " + name + ".LMP: " + warp_reason + "\n");
    EXPECT_EQ(file(name + ".LMP"), before);
  }
}

TEST_F(FileSafety, HeadersNoFamilyClaimsAreReportedButNeverRewritten) {
  put("U.LMP", demo_file({150, 2, 1, 3, 0, 0, 0, 0, 0, 1}, 35));
  const std::string before = file("U.LMP");
  const RunResult warp = run({"u", "-warp", "4"});
  EXPECT_EQ(warp.status, 1);
  EXPECT_EQ(warp.errors,
            "veldrix: U.LMP: unknown header format (version 150) cannot be rewritten\n");
  EXPECT_EQ(file("U.LMP"), before);
  EXPECT_EQ(run({"u", "-view"}).status, 1);
  EXPECT_EQ(file("U.LMP"), before);
  // The report stays the old 13-byte one: no Format, Game mode or Warning line.
  const RunResult report = run({"u"});
  EXPECT_EQ(report.status, 0);
  EXPECT_TRUE(report.output.starts_with("File Name   : U.LMP,   Version      : 150\r\n"));
  EXPECT_TRUE(report.output.find("Duration    : 35 (Game Tics), 0:01 (Minutes)\r\n == ") !=
              std::string::npos);
}

TEST_F(FileSafety, WarpStaysWithinTheMapsOfTheGame) {
  put("E2.LMP", demo_file({109, 2, 2, 3, 0, 0, 0, 0, 0, 1}, 35));
  put("FREE1.LMP", demo_file({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}, 35) +
                       dsda_footer("dsda-doom 0.25.6", "-iwad \"freedoom1.wad\" "));
  put("PATH1.LMP", demo_file({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}, 35) +
                       dsda_footer("x", "-iwad \"/usr/share/games/doom/DOOM.WAD\""));
  put("DOOM2.LMP", demo_file({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}, 35) +
                       dsda_footer("dsda-doom 0.25.6", "-iwad \"freedoom2.wad\" "));
  for (const std::string name : {"E2", "FREE1", "PATH1"}) {
    SCOPED_TRACE(name);
    const std::string before = file(name + ".LMP");
    const RunResult warp = run({name, "-warp", "12"});
    EXPECT_EQ(warp.status, 1);
    EXPECT_EQ(warp.output, name + " -WARP 12\r\n" + trap_for(name + ".LMP"));
    EXPECT_EQ(warp.errors, "veldrix: " + name + ".LMP: level 12 is beyond map 9 of an episode\n");
    EXPECT_EQ(file(name + ".LMP"), before);
    EXPECT_EQ(run({name, "-warp", "9"}).status, 0);
  }
  // Doom 2 takes map 12, and patching a demo with a FEATURES lump says what it did to it.
  const RunResult doom2 = run({"doom2", "-warp", "12"});
  EXPECT_EQ(doom2.status, 0);
  EXPECT_EQ(
      doom2.output,
      "DOOM2 -WARP 12\r\n" +
          report_lines("DOOM2.LMP", 1, "3 --> 12 ", "Doom 2", "35 (Game Tics), 0:01 (Minutes)") +
          crlf("Recorded by : dsda-doom 0.25.6\n"
               "Command line: -iwad \"freedoom2.wad\"\n"
               "Warning     : patched: its DSDA signature no longer verifies\n") +
          trailer);
  EXPECT_EQ(file("DOOM2.LMP")[3], 12);
}

TEST_F(FileSafety, OptionWordsInsideANameAreTheName) {
  put("my.lmp", demo_file({109, 2, 1, 3, 0, 0, 0, 0, 0, 1, 1}, 35));
  put("my-view.lmp", demo_file({109, 2, 1, 4, 0, 0, 0, 0, 0, 1}, 35));
  const std::string my = file("my.lmp");
  const RunResult report = run({"my-view"});
  EXPECT_EQ(report.status, 0);
  EXPECT_TRUE(report.output.starts_with("File Name   : MY-VIEW.LMP,   Version      : 109\r\n"));
  EXPECT_EQ(file("my.lmp"), my);
  // Beside a blank it is the option.
  EXPECT_EQ(run({"my", "-view"}).status, 0);
  EXPECT_EQ(file("my.lmp")[8], 1);
}

TEST_F(FileSafety, TheBareNameIsTriedLast) {
  put("noext", demo_file({109, 2, 1, 4, 0, 0, 0, 0, 0, 1}, 35));
  const RunResult bare = run({"noext"});
  EXPECT_EQ(bare.status, 0);
  EXPECT_EQ(bare.output,
            report_lines("NOEXT", 1, "4 ", "Doom, or Doom 2", "35 (Game Tics), 0:01 (Minutes)") +
                trailer);
  // A later failure names the file as it was found.
  put("empty", "");
  const RunResult empty = run({"empty", "-warp", "3"});
  EXPECT_EQ(empty.output, "EMPTY -WARP 3\r\n" + trap_for("EMPTY"));
  EXPECT_EQ(empty.errors, "veldrix: EMPTY: an empty file, not a demo\n");
  // With the name and the name with ".lmp" side by side, the demo file wins.
  put("x", demo_file({109, 2, 1, 4, 0, 0, 0, 0, 0, 1}, 35));
  put("x.lmp", demo_file({109, 2, 1, 5, 0, 0, 0, 0, 0, 1}, 35));
  EXPECT_EQ(run({"x", "-warp", "7"}).status, 0);
  EXPECT_EQ(file("x.lmp")[3], 7);
  EXPECT_EQ(file("x")[3], 4);
  // A name that ends in ".LMP" has no bare name.
  EXPECT_EQ(run({"noext.lmp"}).output, trap_for("NOEXT.LMP"));
}

TEST_F(FileSafety, GameModeAndWarningLines) {
  // Three players in deathmatch, and a demo cut short before its end marker.
  put("DM.LMP", demo_file({109, 2, 1, 3, 1, 0, 0, 0, 0, 1, 1, 1}, 35));
  std::string cut = demo_file({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}, 35);
  cut.pop_back();
  put("CUT.LMP", cut);
  const std::string dm = run({"dm"}).output;
  EXPECT_EQ(dm, crlf("File Name   : DM.LMP,   Version      : 109\nGame        : Doom, or Doom 2\n"
                     "Episode     : 1 \nMission     : 3 \nSkill Level : 3 - Hurt Me Plenty.\n"
                     "-NoMonsters : No\n-Respawn    : No\n-Fast       : No\n# of Players: 3 \n"
                     "Perspective : 1 - Green\nDuration    : 35 (Game Tics), 0:01 (Minutes)\n"
                     "Game mode   : Deathmatch\n") +
                    trailer);
  EXPECT_EQ(run({"cut"}).output,
            report_lines("CUT.LMP", 1, "3 ", "Doom, or Doom 2", "35 (Game Tics), 0:01 (Minutes)") +
                crlf("Warning     : no end marker: the demo may be cut short\n") + trailer);
}

TEST_F(FileSafety, ALargeFooterIsFoundWhateverFollowsIt) {
  // A footer of 200 KB (a long MLOOK lump) and seven bytes after it: the tics stop at the marker.
  const std::string footer = pwad_footer({{"VERSION", "2"},
                                          {"MLOOK", std::string(200000, '\x01')},
                                          {"PORTNAME", "PrBoom-Plus 2.6.66"},
                                          {"CMDLINE", "-iwad \"freedoom2.wad\""}},
                                         "\n\n", "\n");
  put("BIG.LMP", demo_file({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}, 70) + footer + "1234567");
  EXPECT_EQ(run({"big"}).output,
            report_lines("BIG.LMP", 1, "3 ", "Doom, or Doom 2", "70 (Game Tics), 0:02 (Minutes)") +
                crlf("Recorded by : PrBoom-Plus 2.6.66\nCommand line: -iwad \"freedoom2.wad\"\n") +
                trailer);
}

}  // namespace
}  // namespace veldrix::testing
