#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include "app/run_end.hpp"
#include "common/run_failure.hpp"
#include "support/string_sink.hpp"

namespace veldrix::app {
namespace {

using testing::StringSink;
using testing::unix_lines;

struct Interpretation {
  RunOptions options;
  std::string printed;
  std::string working_name;
  std::optional<int> usage_status;  // set when the usage screen ended the run
  std::string diagnostic;           // what the end of the run tells on standard error
  std::optional<FailureKind> failure;
};

Interpretation interpret(std::string_view tail) {
  Interpretation result;
  StringSink sink;
  {
    console::ConsoleWriter writer(console::Destination::stream, 80, sink);
    try {
      result.options = interpret_command_tail(tail, result.working_name, writer);
    } catch (const RunEnd& end) {
      result.usage_status = end.status;
      result.diagnostic = end.diagnostic;
    } catch (const RunFailure& failure) {
      result.failure = failure.kind;
    }
  }
  result.printed = unix_lines(sink.text);
  return result;
}

TEST(CommandLine, Normalisation) {
  EXPECT_EQ(normalise_command_tail("  demo.lmp -view  "), "DEMO.LMP -VIEW");
  EXPECT_EQ(normalise_command_tail("\tdemo"), "\tDEMO");
  EXPECT_EQ(normalise_command_tail("a  b\xe4z"), "A  B\xe4Z");
  EXPECT_EQ(normalise_command_tail("demo\r -warp 5"), "DEMO");
  EXPECT_EQ(normalise_command_tail(std::string_view("demo\0x", 6)), "DEMO");
  EXPECT_EQ(normalise_command_tail("   "), "");
}

TEST(CommandLine, OptionOrders) {
  struct Case {
    std::string_view tail;
    std::string_view file_name;
    bool warp;
    int level;
    bool view;
    bool echo;
  };
  const Case cases[] = {
      {"demo", "DEMO.LMP", false, 0, false, false},
      {"demo -warp 5", "DEMO.LMP", true, 5, false, true},
      {"DEMO -VIEW", "DEMO.LMP", false, 0, true, false},
      {"DEMO -WARP 12 -VIEW", "DEMO.LMP", true, 12, true, true},
      {"DEMO -VIEW -WARP 12", "DEMO.LMP", true, 12, true, true},
      {"DEMO.LMP -VIEW", "DEMO.LMP", false, 0, true, false},
      {"DEMO.TXT", "DEMO.TXT.LMP", false, 0, false, false},
      {"DEMO.", "DEMO..LMP", false, 0, false, false},
      {"DEMO   -VIEW", "DEMO.LMP", false, 0, true, false},
      {"-VIEW DEMO", ".LMP", false, 0, true, false},
      {"-WARP 3 DEMO", ".LMP", true, 3, false, true},
      {"-WARP", ".LMP", true, 0, false, true},
      {"MY-WARPDEMO", "MY.LMP", true, 0, false, true},
      {"A-VIEWB", "A.LMP", false, 0, true, false},
      {"-? DEMO", "-? DEMO.LMP", false, 0, false, false},
      {"/?DEMO", "/?DEMO.LMP", false, 0, false, false},
      {"/? GAME", "/? GAME.LMP", false, 0, false, false},
      {"\tdemo", "\tDEMO.LMP", false, 0, false, false},
      {"DEMO -WARP12", "DEMO.LMP", true, 2, false, true},
      {"DEMO -WARP7", "DEMO.LMP", true, 0, false, true},
      {"DEMO -WARP  7", "DEMO.LMP", true, 7, false, true},
      {"DEMO -WARP   7", "DEMO.LMP", true, 0, false, true},
      {"DEMO -WARP 123", "DEMO.LMP", true, 12, false, true},
      {"DEMO -WARP 32", "DEMO.LMP", true, 32, false, true},
      {"DEMO -WARP -5", "DEMO.LMP", true, -5, false, true},
      {"DEMO -WARP 5 -WARP 7", "DEMO.LMP", true, 5, false, true},
      {"A -VIEW B -VIEW", "A.LMP", false, 0, true, false},
  };
  for (const Case& c : cases) {
    const Interpretation result = interpret(c.tail);
    ASSERT_FALSE(result.usage_status || result.failure) << c.tail;
    EXPECT_EQ(result.options.file_name, c.file_name) << c.tail;
    EXPECT_EQ(result.working_name, c.file_name) << c.tail;
    EXPECT_EQ(result.options.warp_requested, c.warp) << c.tail;
    EXPECT_EQ(result.options.warp_level, c.level) << c.tail;
    EXPECT_EQ(result.options.view_requested, c.view) << c.tail;
    EXPECT_EQ(result.printed, c.echo ? normalise_command_tail(c.tail) + "\n" : "") << c.tail;
  }
}

// The name as typed is cut where the upper-cased one is, and gets ".LMP" by the same rule.
TEST(CommandLine, NameAsTypedIsTheSameCutBeforeUpperCasing) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"x", "x.LMP"},
      {"x.lmp -warp 5", "x.lmp"},
      {"  ./y.Lmp  -view", "./y.Lmp"},
      {"Sub/Demo.txt -VIEW -warp 3", "Sub/Demo.txt.LMP"},
      {"my-warpdemo", "my.LMP"},
      {"d\xc3\xa9mo\r.lmp", "d\xc3\xa9mo.LMP"},
      {"-view demo", ".LMP"},
  };
  for (const auto& [tail, typed] : cases) {
    const Interpretation result = interpret(tail);
    EXPECT_EQ(result.options.typed_file_name, typed) << tail;
    EXPECT_EQ(result.options.file_name, normalise_command_tail(typed)) << tail;
  }
}

TEST(CommandLine, EchoKeepsTheBlanksAsTyped) {
  EXPECT_EQ(interpret("demo  -warp 5").printed, "DEMO  -WARP 5\n");
}

TEST(CommandLine, HelpRequestsShowTheUsageScreenFirst) {
  for (const std::string_view tail :
       {"", "   ", "-?", "/?", "  /?  ", " -? ", "--help", "-h", "--HELP", " -H ", "--Help"}) {
    const Interpretation result = interpret(tail);
    EXPECT_EQ(result.usage_status, exit_success) << tail;
    EXPECT_TRUE(result.printed.starts_with("Syntax: VELDRIX [FILENAME] [Options]\n")) << tail;
    EXPECT_EQ(result.diagnostic, "") << tail;
  }
}

TEST(CommandLine, VersionRequestPrintsOneLine) {
  for (const std::string_view tail : {"--version", " --VERSION "}) {
    const Interpretation result = interpret(tail);
    EXPECT_EQ(result.usage_status, exit_success) << tail;
    EXPECT_EQ(result.printed, "VELDRIX v1.12\n") << tail;
  }
  // Only the whole tail asks: anything beside it is a file name.
  for (const std::string_view tail : {"--version demo", "--help demo", "-hh"}) {
    EXPECT_FALSE(interpret(tail).usage_status) << tail;
  }
}

TEST(CommandLine, LevelAboveThirtyTwoPrintsItsMessageAndTheUsageScreen) {
  const Interpretation result = interpret("DEMO -WARP 40");
  EXPECT_EQ(result.usage_status, exit_failure);
  EXPECT_TRUE(result.printed.starts_with(
      "DEMO -WARP 40\nError: Level number too high: 40\n\nSyntax: VELDRIX"))
      << result.printed;
  EXPECT_EQ(result.diagnostic, "level 40 is higher than 32");
  EXPECT_TRUE(interpret("DEMO -WARP 33")
                  .printed.starts_with("DEMO -WARP 33\nError: Level number too high: 33\n\n"));
}

TEST(CommandLine, UnreadableLevelFailsWithTheNameNotYetCompleted) {
  const Interpretation result = interpret("game -warp %");
  EXPECT_EQ(result.failure, FailureKind::unreadable_number);
  EXPECT_EQ(result.working_name, "GAME");
  EXPECT_EQ(result.printed, "GAME -WARP %\n");
}

TEST(CommandLine, NoLengthLimit) {
  const std::string name(300, 'd');
  EXPECT_EQ(interpret(name).options.file_name, std::string(300, 'D') + ".LMP");
}

}  // namespace
}  // namespace veldrix::app
