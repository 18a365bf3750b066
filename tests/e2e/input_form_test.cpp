// The second form on the real binary: --stats and --tics before the names of demo files and
// folders. Each demo is reported in turn, a file that fails is noted in its place and the others
// go on; an unknown option or no name at all shows the usage screen.
#include <gtest/gtest.h>

#include "e2e/process.hpp"
#include "support/demo_builder.hpp"
#include "support/expected_output.hpp"

namespace veldrix::testing {
namespace {

namespace fs = std::filesystem;

// tests/e2e/expected/: the bytes the binary must print, each made once and checked on its own.
std::string expected(const std::string& name) {
  return read_file(fs::path(VELDRIX_E2E_EXPECTED) / name);
}

class InputForm : public ::testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args) {
    return run_veldrix(args, {.directory = folder.path(), .run_as = {}});
  }
  void put(const fs::path& name, const std::string& bytes) {
    const fs::path path = folder.path() / name;
    fs::create_directories(path.parent_path());
    write_file(path, bytes);
  }
  void copy_fixture(const fs::path& fixture, const fs::path& name) {
    put(name, read_file(fixture));
  }
  // What --stats prints of one demo named alone, less the lines that close the run.
  std::string stats_section(const std::string& name) {
    const RunResult result = run({"--stats", name});
    EXPECT_EQ(result.status, 0) << name;
    EXPECT_TRUE(result.output.ends_with(trailer)) << name;
    return result.output.substr(0, result.output.size() - trailer.size());
  }

  ScratchFolder folder;
};

const fs::path stats_fixtures = VELDRIX_STATS_FIXTURES;
const fs::path format_fixtures = VELDRIX_FORMAT_FIXTURES;

// LONGTURN.LMP is dsda-doom's recording of a longtics source with known input
// (tests/stats/fixtures/README.md). LONGTURN.stats was written once from `veldrix --stats
// LONGTURN.LMP` and every figure worked out by hand from that source: 43 moving tics of 159, 10
// of them SR40 and 5 SR50 (one of which turns by -128, so 4 SR50 turns), the turn's high bytes
// 1, 2, 1, 1, 1, 3, 5, 127, 128, 1 twice (mean 27, deviation 51.57), fire held on three tics and
// once alone, use twice alone, one weapon change, and the engine's join where it took over.
TEST_F(InputForm, StatsAreTheFirstFormsReportThenTheFigures) {
  copy_fixture(stats_fixtures / "LONGTURN.LMP", "LONGTURN.LMP");
  const RunResult first_form = run({"longturn"});
  ASSERT_EQ(first_form.status, 0);
  ASSERT_TRUE(first_form.output.ends_with(trailer));
  const std::string report = first_form.output.substr(0, first_form.output.size() - trailer.size());

  for (const char* option : {"--stats", "--STATS"}) {
    const RunResult result = run({option, "longturn"});
    EXPECT_EQ(result.status, 0) << option;
    EXPECT_EQ(result.errors, "") << option;
    EXPECT_EQ(result.output, report + "\r\n" + expected("LONGTURN.stats") + trailer) << option;
  }
}

// LONGTURN.tics was written once from `veldrix --tics LONGTURN.LMP` and compared line by line with
// the records decoded on their own (Python's struct "<bbhB" on each 5 bytes after the 13-byte
// header, up to the 0x80 marker: forward, side, the 16-bit turn, the buttons). Turns such as 300,
// -1234 and -129 need both bytes of the turn; fire, use, "weapon 3" and the join are in the
// buttons.
TEST_F(InputForm, TicsOfALongticsDemoByteForByte) {
  copy_fixture(stats_fixtures / "LONGTURN.LMP", "LONGTURN.LMP");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--tics", "longturn"}, {"--Tics", "LONGTURN.LMP"}}) {
    const RunResult result = run(args);
    EXPECT_EQ(result.status, 0) << args[1];
    EXPECT_EQ(result.errors, "") << args[1];
    EXPECT_EQ(result.output, expected("LONGTURN.tics")) << args[1];
  }
  // With both options the tic lines follow the figures, after an empty line.
  const RunResult both = run({"--stats", "--tics", "longturn"});
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.output, stats_section("longturn") + "\r\n" + expected("LONGTURN.tics") + trailer);
}

// Three names and a folder, one name missing: every other demo is reported as it is alone, in
// the order named (a folder's files in the byte order of their paths, capitals first), the
// missing one noted in its place; the run ends in status 1 with one diagnostic.
TEST_F(InputForm, EachNameInTurnAndAMissingOneNotedInItsPlace) {
  copy_fixture(stats_fixtures / "LONGTURN.LMP", "LONGTURN.LMP");
  copy_fixture(stats_fixtures / "ACTIONS.LMP", "actions.lmp");
  copy_fixture(stats_fixtures / "TURBO.LMP", "demos/TURBO.LMP");
  copy_fixture(format_fixtures / "CL9.LMP", "demos/cl9.lmp");

  const RunResult result = run({"--stats", "longturn", "actions.lmp", "missing", "demos"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "veldrix: MISSING.LMP: No such file or directory\n");
  EXPECT_EQ(result.output, stats_section("longturn") + "\r\n" + stats_section("actions.lmp") +
                               "\r\n" + "Error       : MISSING.LMP: No such file or directory\r\n" +
                               "\r\n" + stats_section("demos/TURBO.LMP") + "\r\n" +
                               stats_section("demos/cl9.lmp") + trailer);
}

// A folder stands for the files below it, at any depth, whose names end in .lmp in any case, in
// the byte order of their paths; other files are left out, a folder named like a demo is gone
// into, and a .lmp file that is no demo is noted in its place. With several demos and no report,
// each one's tic lines come under its name.
TEST_F(InputForm, FolderStandsForItsDemoFilesAtAnyDepthInByteOrder) {
  const auto demo_of = [](std::size_t tics) {
    return demo_file({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}, tics);
  };
  put("demos/b.lmp", demo_of(1));
  put("demos/A.LMP", demo_of(2));
  put("demos/sub/c.Lmp", demo_of(1));
  put("demos/Sub2/D.lmP", demo_of(1));
  put("demos/deep.lmp/e.LMP", demo_of(1));
  put("demos/wad.lmp", std::string("PWAD\0\0\0\0\x0c\0\0\0", 12));
  put("demos/notes.txt", demo_of(1));
  put("demos/b.lmp.txt", demo_of(1));
  put("demos/sub/lmp", demo_of(1));

  const std::string tic = "     1 1    0    0      0\r\n";
  const auto named = [&](const std::string& name, const std::string& tics) {
    return "File Name   : " + name + "\r\n" + tics;
  };
  const std::string listing = named("DEMOS/A.LMP", tic + "     2 1    0    0      0\r\n") + "\r\n" +
                              named("DEMOS/SUB2/D.LMP", tic) + "\r\n" + named("DEMOS/B.LMP", tic) +
                              "\r\n" + named("DEMOS/DEEP.LMP/E.LMP", tic) + "\r\n" +
                              named("DEMOS/SUB/C.LMP", tic) + "\r\n" +
                              "Error       : DEMOS/WAD.LMP: a WAD file, not a demo\r\n";
  for (const char* given : {"demos", "demos/"}) {
    const RunResult result = run({"--tics", given});
    EXPECT_EQ(result.status, 1) << given;
    EXPECT_EQ(result.errors, "veldrix: DEMOS/WAD.LMP: a WAD file, not a demo\n") << given;
    EXPECT_EQ(result.output, listing) << given;
  }
  // A folder with no demo file in it lists nothing, and that is no failure.
  fs::create_directories(folder.path() / "empty" / "sub");
  put("empty/sub/notes.txt", demo_of(1));
  const RunResult empty = run({"--tics", "empty"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.output, "");
  EXPECT_EQ(empty.errors, "");
}

// An argument starting "--" that is no option, or options with no name after them: the usage
// screen, status 1, one diagnostic, and no file read.
TEST_F(InputForm, UnknownOptionOrNoNameShowsTheUsageScreen) {
  put("GAME.LMP", demo_file({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}, 35));
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--bogus"}, "--bogus: unknown option"},
      {{"--bogus", "game"}, "--bogus: unknown option"},
      {{"--stats", "--Bogus", "--worse", "game"}, "--Bogus: unknown option"},
      {{"--stats"}, "no demo file named"},
      {{"--tics", "--STATS"}, "no demo file named"},
  };
  for (const auto& [args, diagnostic] : cases) {
    SCOPED_TRACE(args.back());
    const RunResult result = run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, usage_screen);
    EXPECT_EQ(result.errors, "veldrix: " + diagnostic + "\n");
  }
}

}  // namespace
}  // namespace veldrix::testing
