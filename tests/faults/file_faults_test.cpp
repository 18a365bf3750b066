// The real binary on demo files that cannot serve as demos: each run ends in the trap, with
// status 1, and leaves every file as it was.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "e2e/process.hpp"
#include "fault_fixture.hpp"
#include "support/demo_builder.hpp"
#include "support/expected_output.hpp"

namespace veldrix::testing {
namespace {

namespace fs = std::filesystem;

const std::string one_player_header = header_text({109, 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0});

struct FailingRun {
  std::string label;
  std::vector<std::string> args;
  std::string trapped_name;
  std::string echo = {};    // the tail as shown back when -WARP is given
  std::string reason = {};  // what standard error tells after the name
};

void expect_trapped(const FailingRun& run, const RunSettings& settings) {
  const FolderContents before = folder_contents(settings.directory);
  const RunResult result = run_veldrix(run.args, settings);
  EXPECT_EQ(result.status, 1) << run.label;
  const std::string echo_line = run.echo.empty() ? "" : run.echo + "\r\n";
  EXPECT_EQ(result.output, echo_line + trap_for(run.trapped_name)) << run.label;
  if (!run.reason.empty()) {
    EXPECT_EQ(result.errors, "veldrix: " + run.trapped_name + ": " + run.reason + "\n")
        << run.label;
  }
  EXPECT_EQ(folder_contents(settings.directory), before) << run.label;
}

TEST(FileFaults, CharacterDeviceNamedAsTheDemoIsNoDemoFile) {
  const ScratchFolder folder;
  fs::create_symlink("/dev/null", folder.path() / "NULL.LMP");
  fs::create_symlink("/dev/zero", folder.path() / "ZERO.LMP");
  for (const FailingRun& run : {
           FailingRun{"null", {"NULL"}, "NULL.LMP", "", "not a regular file"},
           FailingRun{"null, -VIEW", {"null", "-VIEW"}, "NULL.LMP", "", "not a regular file"},
           FailingRun{"zero, -WARP",
                      {"ZERO.LMP", "-WARP", "3"},
                      "ZERO.LMP",
                      "ZERO.LMP -WARP 3",
                      "not a regular file"},
       }) {
    expect_trapped(run, {.directory = folder.path(), .run_as = {}});
  }
}

// Root reads every file, so the runs drop to an unprivileged user; the file then belongs to
// that user, who may write it (mode 0200) or nothing at all (mode 0000), but never read it.
TEST(FileFaults, FileWithoutReadPermissionIsNeitherReadNorWritten) {
  RunSettings settings;
  const passwd* nobody = getpwnam("nobody");
  const bool as_root = geteuid() == 0;
  if (as_root) {
    ASSERT_NE(nobody, nullptr);
    settings.run_as = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  }
  const ScratchFolder folder;
  settings.directory = folder.path();
  ASSERT_EQ(run_veldrix({"/?"}, settings).status, 0)
      << "the unprivileged user cannot run " << veldrix_command().front();
  struct Case {
    fs::perms mode;
    FailingRun run;
  };
  for (const Case& c : {
           Case{fs::perms::none, {"no access", {"LOCKED"}, "LOCKED.LMP", "", "Permission denied"}},
           Case{fs::perms::none,
                {"no access, -VIEW", {"LOCKED", "-VIEW"}, "LOCKED.LMP", "", "Permission denied"}},
           Case{fs::perms::owner_write,
                {"write only, -WARP",
                 {"locked", "-warp", "3"},
                 "LOCKED.LMP",
                 "LOCKED -WARP 3",
                 "Permission denied"}},
       }) {
    const fs::path demo = folder.path() / "LOCKED.LMP";
    write_file(demo, one_player_header + std::string(40, '\x11') + '\x80');
    if (as_root) {
      ASSERT_EQ(chown(demo.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    fs::permissions(demo, c.mode);
    expect_trapped(c.run, settings);
    fs::permissions(demo, fs::perms::owner_all);
    fs::remove(demo);
  }
}

// An empty or 5-byte file has no player present: the rewrite refuses it before writing.
TEST(FileFaults, HeaderThatIsNoDemoIsNeverRewritten) {
  struct Case {
    std::string bytes;
    FailingRun run;
  };
  for (const Case& c : {
           Case{"", {"empty", {"DEMO"}, "DEMO.LMP"}},
           Case{"",
                {"empty, -WARP -VIEW",
                 {"DEMO", "-WARP", "3", "-VIEW"},
                 "DEMO.LMP",
                 "DEMO -WARP 3 -VIEW"}},
           Case{std::string("\x6D\x02\x01\x01\x00", 5),
                {"5 bytes, -VIEW -WARP",
                 {"demo", "-view", "-warp", "9"},
                 "DEMO.LMP",
                 "DEMO -VIEW -WARP 9"}},
       }) {
    const ScratchFolder folder;
    write_file(folder.path() / "DEMO.LMP", c.bytes);
    expect_trapped(c.run, {.directory = folder.path(), .run_as = {}});
  }
}

// A file name is printed byte for byte on the stream: control bytes and bytes 128..255 as they
// came, only a..z made capitals.
TEST(FileFaults, NameWithControlAndHighBytesIsPrintedAsGiven) {
  std::string name = "ab";
  for (int byte = 1; byte < 32; ++byte) {
    if (byte != '\r') name += static_cast<char>(byte);  // a carriage return ends the tail
  }
  name +=
      "\x7F"
      "z";
  for (int byte = 128; byte < 256; ++byte) name += static_cast<char>(byte);
  std::string upper = name;
  upper[0] = 'A', upper[1] = 'B', upper[upper.find('z')] = 'Z';

  const ScratchFolder folder;
  expect_trapped({"control bytes", {name}, upper + ".LMP"},
                 {.directory = folder.path(), .run_as = {}});
  expect_trapped({"control bytes, .lmp", {name + ".lmp", "-VIEW"}, upper + ".LMP"},
                 {.directory = folder.path(), .run_as = {}});
}

// Lengths past 32 bits: tics = (L - 14) / (4 x players), a half to the even tic; seconds =
// tics / 35 rounded; minutes in full.
TEST(FileFaults, SparseFileOfFiveGibibytesReportsItsExactPlayingTime) {
  constexpr std::uintmax_t five_gibibytes = std::uintmax_t{5} << 30;
  struct Case {
    std::string header;
    std::uintmax_t length;
    std::string duration;
  };
  for (const Case& c : {
           Case{one_player_header, five_gibibytes,
                "Duration    : 1342177276 (Game Tics), 639132:02 (Minutes)\r\n"},
           Case{header_text({109, 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0}), five_gibibytes + 3,
                "Duration    : 671088639 (Game Tics), 319566:01 (Minutes)\r\n"},
       }) {
    const ScratchFolder folder;
    const fs::path demo = folder.path() / "SPARSE.LMP";
    write_file(demo, c.header);
    fs::resize_file(demo, c.length);
    const RunResult result = run_veldrix({"sparse"}, {.directory = folder.path(), .run_as = {}});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.output.find(c.duration), std::string::npos) << result.output;
    EXPECT_EQ(fs::file_size(demo), c.length);
  }
}

// Nothing stands at the name with ".LMP", something does at the bare name: the failure names that
// spelling, as typed.
TEST(FileFaults, FailureAtTheBareNameNamesTheSpellingFound) {
  const ScratchFolder folder;
  fs::create_directory(folder.path() / "justdir");
  ASSERT_EQ(mkfifo((folder.path() / "Pipe").c_str(), 0600), 0);
  for (const FailingRun& run : {
           FailingRun{"folder", {"justdir"}, "JUSTDIR", "", "Is a directory"},
           FailingRun{"FIFO", {"Pipe"}, "PIPE", "", "not a regular file"},
       }) {
    const RunResult result = run_veldrix(run.args, {.directory = folder.path(), .run_as = {}});
    EXPECT_EQ(result.status, 1) << run.label;
    EXPECT_EQ(result.output, trap_for(run.trapped_name)) << run.label;
    EXPECT_EQ(result.errors, "veldrix: " + run.args.front() + ": " + run.reason + "\n")
        << run.label;
  }
}

// The shell's several names for the first form: the joined name is not found, and when each word
// is a regular file a second line says which form reads several.
TEST(FileFaults, SeveralDemoFilesForTheFirstFormSayWhichFormReadsThem) {
  const ScratchFolder folder;
  for (const char* name : {"DEMO1.LMP", "DEMO2.LMP", "DEMO3.LMP"}) {
    write_file(folder.path() / name, one_player_header + '\x80');
  }
  fs::create_directory(folder.path() / "sub");
  const std::string hint = "veldrix: several demo files are read with --stats or --json\n";
  struct Case {
    std::vector<std::string> args;
    std::string errors;
  };
  for (const Case& c : {
           Case{{"DEMO1.LMP", "DEMO2.LMP", "DEMO3.LMP"},
                "veldrix: DEMO1.LMP DEMO2.LMP DEMO3.LMP: No such file or directory\n" + hint},
           Case{{"DEMO1.LMP", "DEMO4.LMP"},
                "veldrix: DEMO1.LMP DEMO4.LMP: No such file or directory\n"},
           Case{{"DEMO1.LMP", "sub"}, "veldrix: DEMO1.LMP SUB.LMP: No such file or directory\n"},
       }) {
    const RunResult result = run_veldrix(c.args, {.directory = folder.path(), .run_as = {}});
    EXPECT_EQ(result.status, 1) << c.args[1];
    EXPECT_EQ(result.errors, c.errors) << c.args[1];
  }
}

}  // namespace
}  // namespace veldrix::testing
