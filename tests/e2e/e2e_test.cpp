// The real binary, standard output redirected to a file: its bytes, its exit status, and the
// demo files' bytes afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/process.hpp"
#include "support/demo_builder.hpp"
#include "support/expected_output.hpp"

namespace veldrix::testing {
namespace {

namespace fs = std::filesystem;

// Builds the report expected for a one-player demo at skill 4 with its switches off; only the
// values that differ between the tests are parameters. A mission text replaces mission_line_map
// altogether and must bring its own closing blank, as "4 --> 7 " does; without one, map 4 gives "4
// ". The trailer is joined outside crlf, so it goes in as it stands.
std::string sample_report(const std::string& name, int mission_line_map, const std::string& game,
                          const std::string& duration, const std::string& mission = "",
                          const std::string& perspective = "1 - Green") {
  return crlf("File Name   : " + name + ",   Version      : 109\n" + "Game        : " + game +
              "\n" + "Episode     : 1 \n" + "Mission     : " +
              (mission.empty() ? std::to_string(mission_line_map) + " " : mission) + "\n" +
              "Skill Level : 4 - Ultra-Violence.\n" + "-NoMonsters : No\n" + "-Respawn    : No\n" +
              "-Fast       : No\n" + "# of Players: 1 \n" + "Perspective : " + perspective + "\n" +
              "Duration    : " + duration + "\n") +
         trailer;
}

// GoogleTest makes a new fixture object for each test, so each works in its own folder and may
// patch or damage its demos without touching another test's.
class EndToEnd : public ::testing::Test {
 protected:
  // The tests patch this copy, so the sample itself keeps its bytes. copy_file throws if the name
  // is already in the folder.
  void copy_sample(const std::string& name) {
    fs::copy_file(fs::path(VELDRIX_EXAMPLES) / name, folder.path() / name);
  }
  RunResult run(const std::vector<std::string>& args) {
    return run_veldrix(args, {.directory = folder.path(), .run_as = {}});
  }
  std::string file(const std::string& name) { return read_file(folder.path() / name); }

  ScratchFolder folder;
};

// A lone blank counts as an empty tail, and blanks around -? do not hide the request. These runs
// end with status 0, unlike the failures below that print the same screen.
TEST_F(EndToEnd, UsageScreenForAnEmptyTailOrAHelpRequest) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"/?"}, {"-?"}, {" "}, {" -? "}}) {
    const RunResult result = run(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, usage_screen);
  }
}

// The expected texts also fix the order of the checks. DEMO.LMP does not exist, yet level 40 is
// what the run complains of, so the level is judged before the file is opened. Level text that
// cannot be read leaves the name as GAME, while -5 gets as far as GAME.LMP. Beside another
// argument, /? is no help request but part of the file name.
TEST_F(EndToEnd, FailuresShowTheTrapLineAndTheUsageScreen) {
  write_file(folder.path() / "GAME.LMP", demo_file({109, 3, 1, 4, 0, 0, 0, 0, 0, 1}, 5));
  const std::string game = file("GAME.LMP");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"nofile"}, trap_for("NOFILE.LMP")},
      {{"/?", "GAME"}, trap_for("/? GAME.LMP")},
      {{"NOFILE", "-WARP", "5"}, "NOFILE -WARP 5\r\n" + trap_for("NOFILE.LMP")},
      {{"game", "-warp", "%"}, "GAME -WARP %\r\n" + trap_for("GAME")},
      {{"game", "-warp", "-5"}, "GAME -WARP -5\r\n" + trap_for("GAME.LMP")},
      {{"DEMO", "-WARP", "40"},
       "DEMO -WARP 40\r\nError: Level number too high: 40\r\n\r\n" + usage_screen},
      {{"game", "-warp", "33"},
       "GAME -WARP 33\r\nError: Level number too high: 33\r\n\r\n" + usage_screen},
  };
  for (const auto& [args, output] : cases) {
    const RunResult result = run(args);
    EXPECT_EQ(result.status, 1) << args[0];
    EXPECT_EQ(result.output, output) << args[0];
  }
  EXPECT_EQ(file("GAME.LMP"), game);
  // A refused warp must not leave a new file behind under the name it was given.
  EXPECT_FALSE(fs::exists(folder.path() / "DEMO.LMP"));
}

// The single argument is still split into words, since the file looked for is DEMO.LMP, but the
// echo shows the tail with both blanks, upper-cased.
TEST_F(EndToEnd, EchoKeepsTheBlanksOfOneArgument) {
  const RunResult result = run({"demo  -warp 5"});
  EXPECT_TRUE(result.output.starts_with("DEMO  -WARP 5\r\nError: Could Not Open File: DEMO.LMP"));
}

// At 35 tics a second, 1531 tics are 43.7 seconds, shown as 0:44, and 4785 are 136.7, shown as
// 2:17.
TEST_F(EndToEnd, SampleDemosReport) {
  copy_sample("FD1DEMO1.LMP");
  copy_sample("FD2DEMO2.LMP");
  const RunResult first = run({"fd1demo1"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.output, sample_report("FD1DEMO1.LMP", 4, "Doom, or Doom 2",
                                        "1531 (Game Tics), 0:44 (Minutes)"));
  const RunResult second = run({"FD2DEMO2.LMP"});
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.output,
            sample_report("FD2DEMO2.LMP", 10, "Doom 2", "4785 (Game Tics), 2:17 (Minutes)"));
}

// Both the directory and the file differ in case from the argument. The report must show the typed
// name, upper-cased and with .LMP added, not the spelling on disk.
TEST_F(EndToEnd, NamesAreFoundWhateverTheirCaseOnDisk) {
  fs::create_directories(folder.path() / "Examples");
  fs::copy_file(fs::path(VELDRIX_EXAMPLES) / "FD1DEMO1.LMP",
                folder.path() / "Examples" / "fd1Demo1.lmp");
  const RunResult result = run({"examples/fd1demo1"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, sample_report("EXAMPLES/FD1DEMO1.LMP", 4, "Doom, or Doom 2",
                                         "1531 (Game Tics), 0:44 (Minutes)"));
}

TEST_F(EndToEnd, ReportsOfTheSmallFixtures) {
  write_file(folder.path() / "DEMO1.LMP", demo_file({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}, 4375));
  write_file(folder.path() / "DEMO2.LMP", demo_file({109, 3, 1, 1, 0, 0, 1, 0, 0, 1}, 2065));
  // Viewer byte 3 is the last of four present players, so -view has to wrap round to the first.
  // With four players a tic takes 16 bytes, and demo_file sizes the input to match.
  write_file(folder.path() / "COOP.LMP",
             demo_file({109, 4, 2, 5, 0, 0, 0, 0, 3, 1, 1, 1, 1}, 14700));
  EXPECT_EQ(run({"demo1"}).output, plain_report + trailer);
  EXPECT_EQ(run({"demo2", "-warp", "12"}).output, "DEMO2 -WARP 12\r\n" + warp_report + trailer);
  EXPECT_EQ(run({"coop", "-view"}).output,
            view_report + crlf("Game mode   : Cooperative\n") + trailer);
}

TEST_F(EndToEnd, WarpAndViewOnTheSamplesChangeExactlyTheirBytes) {
  copy_sample("FD1DEMO1.LMP");
  const std::string before = file("FD1DEMO1.LMP");

  // The sample has one player, so -view comes back to the same one and the map, byte 3, is the
  // only byte that may differ.
  const RunResult warp = run({"fd1demo1", "-warp", "7", "-view"});
  EXPECT_EQ(warp.status, 0);
  EXPECT_EQ(warp.output,
            "FD1DEMO1 -WARP 7 -VIEW\r\n" + sample_report("FD1DEMO1.LMP", 0, "Doom, or Doom 2",
                                                         "1531 (Game Tics), 0:44 (Minutes)",
                                                         "4 --> 7 ", "1 - Green --> 1 - Green"));
  std::string expected = before;
  expected[3] = 7;
  EXPECT_EQ(file("FD1DEMO1.LMP"), expected);

  const RunResult view = run({"fd1demo1", "-view"});
  EXPECT_NE(view.output.find("\r\nPerspective : 1 - Green --> 1 - Green\r\n"), std::string::npos);
  EXPECT_EQ(file("FD1DEMO1.LMP"), expected);
}

TEST_F(EndToEnd, ViewMovesOnToTheNextPresentPlayer) {
  // Players 1 and 3 present: the view goes from one to the other and back.
  write_file(folder.path() / "TWO.LMP", demo_file({109, 2, 1, 3, 0, 0, 0, 0, 0, 1, 0, 1}, 70));
  EXPECT_NE(run({"two", "-view"}).output.find("Perspective : 1 - Green --> 3 - Brown\r\n"),
            std::string::npos);
  // Byte 8 counts players from 0: player 3 is stored as 2. Player 2 is skipped because its present
  // byte is 0.
  EXPECT_EQ(file("TWO.LMP")[8], 2);
  EXPECT_NE(run({"two", "-view"}).output.find("Perspective : 3 - Brown --> 1 - Green\r\n"),
            std::string::npos);
  EXPECT_EQ(file("TWO.LMP")[8], 0);
}

// NOONE has a 2 where a present player has a 1, so it counts as having none. GOOD is a sound demo,
// refused only for its level.
TEST_F(EndToEnd, RefusedRewritesLeaveTheFileAsItWas) {
  write_file(folder.path() / "NOONE.LMP", demo_file({109, 2, 1, 3, 0, 0, 0, 0, 0, 2, 0, 0, 0}, 9));
  write_file(folder.path() / "LATER.LMP", demo_file({203, 2, 1, 3, 0, 0, 0, 0, 0, 1}, 9));
  // The length is given because the last byte is a NUL: without it the string would stop at four
  // bytes.
  write_file(folder.path() / "SHORT.LMP", std::string("\x6d\x02\x01\x03\x00", 5));
  write_file(folder.path() / "GOOD.LMP", demo_file({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}, 9));
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"noone", "-view"}, trap_for("NOONE.LMP")},
      {{"noone", "-warp", "4"}, "NOONE -WARP 4\r\n" + trap_for("NOONE.LMP")},
      {{"later", "-view"}, trap_for("LATER.LMP")},
      {{"short", "-view"}, trap_for("SHORT.LMP")},
      {{"good", "-warp", "-5"}, "GOOD -WARP -5\r\n" + trap_for("GOOD.LMP")},
  };
  const std::string names[] = {"NOONE.LMP", "LATER.LMP", "SHORT.LMP", "GOOD.LMP"};
  std::vector<std::string> before;
  for (const std::string& name : names) before.push_back(file(name));
  for (const auto& [args, output] : cases) {
    const RunResult result = run(args);
    EXPECT_EQ(result.status, 1) << args[0];
    EXPECT_EQ(result.output, output) << args[0];
  }
  // Compared after the last run, so a change made by any of the cases shows here.
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(file(names[i]), before[i]) << names[i];
}

TEST_F(EndToEnd, ReadOnlyFileIsRefusedUnchanged) {
  copy_sample("FD1DEMO1.LMP");
  const fs::path demo = folder.path() / "FD1DEMO1.LMP";
  // Read permission for others is needed too: when the tests run as root, the demo is read as
  // nobody, who is neither its owner nor in its group.
  fs::permissions(demo, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = file("FD1DEMO1.LMP");
  // Root may write any file: the run drops to an unprivileged user.
  const std::vector<std::string> as_user =
      geteuid() == 0 ? std::vector<std::string>{"setpriv", "--reuid=nobody", "--regid=nogroup",
                                                "--clear-groups"}
                     : std::vector<std::string>{};
  const RunResult result =
      run_veldrix({"fd1demo1", "-warp", "5"}, {.directory = folder.path(), .run_as = as_user});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, "FD1DEMO1 -WARP 5\r\n" + trap_for("FD1DEMO1.LMP"));
  EXPECT_EQ(file("FD1DEMO1.LMP"), before);
  // Reading needs no write access.
  const RunResult report =
      run_veldrix({"fd1demo1"}, {.directory = folder.path(), .run_as = as_user});
  EXPECT_EQ(report.status, 0);
}

// Nothing ever writes to the FIFO, so a plain blocking open for reading would hang the run instead
// of failing.
TEST_F(EndToEnd, DirectoryAndFifoFailLikeAMissingFile) {
  fs::create_directories(folder.path() / "DIR.LMP");
  ASSERT_EQ(mkfifo((folder.path() / "PIPE.LMP").c_str(), 0644), 0);
  EXPECT_EQ(run({"dir"}).output, trap_for("DIR.LMP"));
  EXPECT_EQ(run({"pipe", "-view"}).output, trap_for("PIPE.LMP"));
  EXPECT_EQ(run({"pipe"}).status, 1);
}

// Builds a small WAD by hand: a 12-byte header, 8 and 27 bytes of lump data, then two 16-byte
// directory entries at offset 47, 79 bytes in all. Offsets count from the start of the WAD, not of
// the demo.
TEST_F(EndToEnd, FooterAfterTheMarkerDoesNotChangeTheTics) {
  copy_sample("FD1DEMO1.LMP");
  std::string demo = file("FD1DEMO1.LMP");
  const std::string portname = "Port 2.1";
  const std::string cmdline = "-iwad freedoom1.wad -warp 4";
  std::string wad = "PWAD";
  // WAD numbers are little-endian, so the low byte goes first: 47 becomes 2F 00 00 00.
  const auto put32 = [](std::string& to, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) to += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put32(wad, 2);
  put32(wad, static_cast<std::uint32_t>(12 + portname.size() + cmdline.size()));
  wad += portname + cmdline;
  put32(wad, 12);
  put32(wad, static_cast<std::uint32_t>(portname.size()));
  wad += std::string("PORTNAME", 8);
  put32(wad, static_cast<std::uint32_t>(12 + portname.size()));
  put32(wad, static_cast<std::uint32_t>(cmdline.size()));
  // Lump names fill eight bytes; the explicit length keeps the NUL that pads this one.
  wad += std::string("CMDLINE\0", 8);
  write_file(folder.path() / "FOOTER.LMP", demo + wad);
  EXPECT_NE(run({"footer"}).output.find("Duration    : 1531 (Game Tics), 0:44 (Minutes)\r\n"),
            std::string::npos);

  // The same bytes after the marker but no valid directory: the length rule holds.
  wad[8] = '\x7f';
  write_file(folder.path() / "NOTWAD.LMP", demo + wad);
  // Takes off 13 header bytes and the marker, then divides by the 4 bytes of a one-player tic;
  // adding 2 first rounds to the nearest. The sample's 6138 bytes and 79 more give 6205 / 4 = 1551
  // tics, not 1531.
  const std::int64_t tics = (static_cast<std::int64_t>(demo.size() + wad.size()) - 14 + 2) / 4;
  EXPECT_NE(run({"notwad"}).output.find("Duration    : " + std::to_string(tics) + " (Game Tics)"),
            std::string::npos);
}

}  // namespace
}  // namespace veldrix::testing
