// The real binary's habits around the report: the file named is the file used, every failure
// says why on standard error, and --help, -h and --version answer as usual.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e/process.hpp"
#include "support/demo_builder.hpp"
#include "support/expected_output.hpp"

namespace veldrix::testing {
namespace {

namespace fs = std::filesystem;

class Diagnostics : public ::testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args) {
    return run_veldrix(args, {.directory = folder.path(), .run_as = {}});
  }
  fs::path put(const fs::path& name, const std::string& bytes) {
    const fs::path path = folder.path() / name;
    fs::create_directories(path.parent_path());
    write_file(path, bytes);
    return path;
  }
  std::string file(const fs::path& name) { return read_file(folder.path() / name); }

  ScratchFolder folder;
};

// One demo on map 1, to tell by its map byte which file a -WARP run patched.
const std::string map_one = demo_file({109, 2, 1, 1, 0, 0, 0, 0, 0, 1}, 35);

std::string with_map(std::string demo, int map) {
  demo[3] = static_cast<char>(map);
  return demo;
}

// Two files whose names differ only in case: the one typed is the one patched, and the report
// shows the name upper-cased.
TEST_F(Diagnostics, NameAsTypedIsTheFileUsed) {
  for (const char* name : {"x.lmp", "X.LMP", "Y.lmp", "y.lmp", "Sub/x.lmp", "Sub/X.LMP"}) {
    put(name, map_one);
  }
  struct Case {
    std::vector<std::string> args;
    std::string patched;
    std::string shown;
  };
  const Case cases[] = {
      {{"x.lmp", "-WARP", "5"}, "x.lmp", "X.LMP"},
      {{"X.LMP", "-WARP", "6"}, "X.LMP", "X.LMP"},
      {{"./y.lmp", "-WARP", "7"}, "y.lmp", "./Y.LMP"},
      {{"Y.lmp", "-WARP", "8"}, "Y.lmp", "Y.LMP"},
      {{"sub/x.lmp", "-WARP", "9"}, "Sub/x.lmp", "SUB/X.LMP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const std::map<std::string, std::string> before = {
        {"x.lmp", file("x.lmp")},         {"X.LMP", file("X.LMP")},
        {"Y.lmp", file("Y.lmp")},         {"y.lmp", file("y.lmp")},
        {"Sub/x.lmp", file("Sub/x.lmp")}, {"Sub/X.LMP", file("Sub/X.LMP")},
    };
    const RunResult result = run(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_NE(result.output.find("\r\nFile Name   : " + c.shown + ",   Version      : 109\r\n"),
              std::string::npos)
        << result.output;
    for (const auto& [name, bytes] : before) {
      const int map = std::stoi(c.args[2]);
      EXPECT_EQ(file(name), name == c.patched ? with_map(bytes, map) : bytes) << name;
    }
  }
}

// Each failure: status 1, the trap on standard output as always, one line on standard error
// with the reason, and every file as it was.
TEST_F(Diagnostics, EveryFailureTellsItsReason) {
  put("GAME.LMP", map_one);
  put("EMPTY.LMP", "");
  put("NOONE.LMP", demo_file({109, 2, 1, 3, 0, 0, 0, 0, 0, 2, 0, 0, 0}, 9));
  put("LATER.LMP", demo_file({230, 2, 1, 3, 0, 0, 0, 0, 0, 1}, 9));
  // A Doom 1.2 header: skill, episode, map and four player-present bytes, no viewing player.
  put("OLD.LMP", header_text({2, 1, 3, 1, 0, 0, 0}) + std::string(40, '\0') + '\x80');
  fs::create_directories(folder.path() / "DIR.LMP");
  ASSERT_EQ(mkfifo((folder.path() / "PIPE.LMP").c_str(), 0644), 0);
  struct Case {
    std::vector<std::string> args;
    std::string output;
    std::string diagnostic;
  };
  const auto echo = [](const std::string& tail, const std::string& name) {
    return tail + "\r\n" + trap_for(name);
  };
  const Case cases[] = {
      {{"missing"}, trap_for("MISSING.LMP"), "MISSING.LMP: No such file or directory"},
      {{"dir"}, trap_for("DIR.LMP"), "DIR.LMP: Is a directory"},
      {{"dir", "-view"}, trap_for("DIR.LMP"), "DIR.LMP: Is a directory"},
      {{"pipe"}, trap_for("PIPE.LMP"), "PIPE.LMP: not a regular file"},
      {{"pipe", "-view"}, trap_for("PIPE.LMP"), "PIPE.LMP: not a regular file"},
      {{"empty"}, trap_for("EMPTY.LMP"), "EMPTY.LMP: an empty file, not a demo"},
      {{"noone", "-view"}, trap_for("NOONE.LMP"), "NOONE.LMP: no player present in the header"},
      {{"later", "-view"},
       trap_for("LATER.LMP"),
       "LATER.LMP: unknown header format (version 230) cannot be rewritten"},
      {{"old", "-view"}, trap_for("OLD.LMP"), "OLD.LMP: a Doom 1.2 header has no viewing player"},
      {{"game", "-warp", "0"}, echo("GAME -WARP 0", "GAME.LMP"), "GAME.LMP: level 0 is no map"},
      {{"game", "-warp", "-5"},
       echo("GAME -WARP -5", "GAME.LMP"),
       "GAME.LMP: a negative level is no map"},
      {{"game", "-warp", "%"}, echo("GAME -WARP %", "GAME"), "GAME: level text cannot be read"},
      {{"game", "-warp", "40"},
       "GAME -WARP 40\r\nError: Level number too high: 40\r\n\r\n" + usage_screen,
       "GAME: level 40 is higher than 32"},
  };
  const std::string names[] = {"GAME.LMP", "EMPTY.LMP", "NOONE.LMP", "LATER.LMP", "OLD.LMP"};
  std::vector<std::string> before;
  for (const std::string& name : names) before.push_back(file(name));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const RunResult result = run(c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, "veldrix: " + c.diagnostic + "\n");
  }
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(file(names[i]), before[i]) << names[i];
}

TEST_F(Diagnostics, HelpAndVersionAnswerWithStatusZero) {
  put("GAME.LMP", map_one);
  for (const char* request : {"--help", "-h", "--HELP", "-H"}) {
    const RunResult result = run({request});
    EXPECT_EQ(result.status, 0) << request;
    EXPECT_EQ(result.output, usage_screen) << request;
    EXPECT_EQ(result.errors, "") << request;
  }
  for (const char* request : {"--version", "--VERSION"}) {
    const RunResult result = run({request});
    EXPECT_EQ(result.status, 0) << request;
    EXPECT_EQ(result.output, printed_version + "\r\n") << request;
    EXPECT_EQ(result.errors, "") << request;
  }
  // Beside anything else, each is a file name as before.
  const RunResult named = run({"--version", "game"});
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.output, trap_for("--VERSION GAME.LMP"));
  EXPECT_EQ(file("GAME.LMP"), map_one);
}

}  // namespace
}  // namespace veldrix::testing
