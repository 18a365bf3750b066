/*
 * Checks how a command tail is turned into a request, a file name and the two options -VIEW and
 * -WARP. Normalising comes first: blanks at the ends go, letters are upper-cased and the text
 * stops at a carriage return or NUL. Interpreting then cuts the name at the first option and keeps
 * the level as raw text, which the tests pass to read_level_text to get its number. The tests are
 * tables of tails with their expected results, and they share no state.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include "app/level_reading.hpp"

namespace veldrix::app {
namespace {

TEST(CommandLine, Normalisation) {
  EXPECT_EQ(normalise_command_tail("  demo.lmp -view  "), "DEMO.LMP -VIEW");
  EXPECT_EQ(normalise_command_tail("\tdemo"), "\tDEMO");
  // Inner blanks stay, and so does the byte E4: only the ASCII letters around it change.
  EXPECT_EQ(normalise_command_tail("a  b\xe4z"), "A  B\xe4Z");
  // The cut drops what follows it, so this -warp never becomes an option.
  EXPECT_EQ(normalise_command_tail("demo\r -warp 5"), "DEMO");
  // The length 6 is given because a view made from the literal alone would end before the NUL.
  EXPECT_EQ(normalise_command_tail(std::string_view("demo\0x", 6)), "DEMO");
  EXPECT_EQ(normalise_command_tail("   "), "");
}

// An option counts only at the start or after a space, so MY-VIEW and a tab before -VIEW stay in
// the name. Nothing need follow it: -VIEWX still asks for the view.
TEST(CommandLine, OptionOrders) {
  struct Case {
    std::string_view tail;
    std::string_view file_name;
    bool warp;
    // Compared only when warp is true; the 0 in the other rows is a filler.
    int level;
    bool view;
    std::string_view level_text;
  };
  // The level text skips one character after -WARP and takes at most two. So "-WARP12" gives "2",
  // "-WARP 123" gives "12", and "-WARP   7" gives two blanks, which read as 0. With two -WARP
  // options the first one counts.
  const Case cases[] = {
      {"demo", "DEMO.LMP", false, 0, false, ""},
      {"demo -warp 5", "DEMO.LMP", true, 5, false, "5"},
      {"DEMO -VIEW", "DEMO.LMP", false, 0, true, ""},
      {"DEMO -WARP 12 -VIEW", "DEMO.LMP", true, 12, true, "12"},
      {"DEMO -VIEW -WARP 12", "DEMO.LMP", true, 12, true, "12"},
      {"DEMO.LMP -VIEW", "DEMO.LMP", false, 0, true, ""},
      {"DEMO.TXT", "DEMO.TXT.LMP", false, 0, false, ""},
      {"DEMO.", "DEMO..LMP", false, 0, false, ""},
      {"DEMO   -VIEW", "DEMO.LMP", false, 0, true, ""},
      {"-VIEW DEMO", ".LMP", false, 0, true, ""},
      {"-WARP 3 DEMO", ".LMP", true, 3, false, "3 "},
      {"-WARP", ".LMP", true, 0, false, ""},
      {"MY-WARPDEMO", "MY-WARPDEMO.LMP", false, 0, false, ""},
      {"MY-VIEW", "MY-VIEW.LMP", false, 0, false, ""},
      {"RUN-WARP3 -VIEW", "RUN-WARP3.LMP", false, 0, true, ""},
      {"MY -VIEW", "MY.LMP", false, 0, true, ""},
      {"A-VIEWB -VIEWX", "A-VIEWB.LMP", false, 0, true, ""},
      {"A\t-VIEW", "A\t-VIEW.LMP", false, 0, false, ""},
      {"A-WARP 5 -WARP 7", "A-WARP 5.LMP", true, 7, false, "7"},
      {"-? DEMO", "-? DEMO.LMP", false, 0, false, ""},
      {"/?DEMO", "/?DEMO.LMP", false, 0, false, ""},
      {"/? GAME", "/? GAME.LMP", false, 0, false, ""},
      {"\tdemo", "\tDEMO.LMP", false, 0, false, ""},
      {"DEMO -WARP12", "DEMO.LMP", true, 2, false, "2"},
      {"DEMO -WARP7", "DEMO.LMP", true, 0, false, ""},
      {"DEMO -WARP  7", "DEMO.LMP", true, 7, false, " 7"},
      {"DEMO -WARP   7", "DEMO.LMP", true, 0, false, "  "},
      {"DEMO -WARP 123", "DEMO.LMP", true, 12, false, "12"},
      {"DEMO -WARP 32", "DEMO.LMP", true, 32, false, "32"},
      {"DEMO -WARP -5", "DEMO.LMP", true, -5, false, "-5"},
      {"DEMO -WARP 5 -WARP 7", "DEMO.LMP", true, 5, false, "5 "},
      {"A -VIEW B -VIEW", "A.LMP", false, 0, true, ""},
  };
  for (const Case& c : cases) {
    const CommandLine line = interpret_command_tail(c.tail);
    EXPECT_EQ(line.request, TailRequest::report) << c.tail;
    EXPECT_EQ(line.file_name, c.file_name) << c.tail;
    EXPECT_EQ(line.warp.has_value(), c.warp) << c.tail;
    if (line.warp) {
      EXPECT_EQ(line.warp->level_text, c.level_text) << c.tail;
      const Outcome<std::int16_t> level = read_level_text(line.warp->level_text);
      // Ends the test here on failure, since the next line dereferences the outcome.
      ASSERT_TRUE(level) << c.tail;
      EXPECT_EQ(*level, c.level) << c.tail;
    }
    EXPECT_EQ(line.view_requested, c.view) << c.tail;
    EXPECT_EQ(line.normalised, normalise_command_tail(c.tail)) << c.tail;
  }
}

// The name as typed is cut where the upper-cased one is, and gets ".LMP" by the same rule.
TEST(CommandLine, NameAsTypedIsTheSameCutBeforeUpperCasing) {
  // The extension is recognised in any case, so "./y.Lmp" gains nothing. In the row with a
  // carriage return the cut takes ".lmp" away, and ".LMP" is then appended.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"x", "x.LMP"},
      {"x.lmp -warp 5", "x.lmp"},
      {"  ./y.Lmp  -view", "./y.Lmp"},
      {"Sub/Demo.txt -VIEW -warp 3", "Sub/Demo.txt.LMP"},
      {"my-warpdemo", "my-warpdemo.LMP"},
      {"my -warp 3", "my.LMP"},
      {"d\xc3\xa9mo\r.lmp", "d\xc3\xa9mo.LMP"},
      {"-view demo", ".LMP"},
  };
  for (const auto& [tail, typed] : cases) {
    const CommandLine line = interpret_command_tail(tail);
    EXPECT_EQ(line.typed_file_name, typed) << tail;
    EXPECT_EQ(line.file_name, normalise_command_tail(typed)) << tail;
  }
}

// The bare name, tried last, is the name as typed when ".LMP" was appended to it.
TEST(CommandLine, TheBareNameIsTheTypedNameWithoutTheAppendedExtension) {
  // Both bare names are empty when the extension was typed, as there is then no second name to
  // try.
  const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
      {"noext", "noext", "NOEXT"},
      {"Sub/x -view", "Sub/x", "SUB/X"},
      {"x.lmp", "", ""},
      {"x.LMP -warp 3", "", ""},
  };
  for (const auto& [tail, bare, upper] : cases) {
    const CommandLine line = interpret_command_tail(tail);
    EXPECT_EQ(line.bare_file_name, bare) << tail;
    EXPECT_EQ(line.bare_upper_name, upper) << tail;
  }
}

// The name while the level is read is the tail before -WARP, also when -VIEW stands before it.
TEST(CommandLine, TheNameBeforeWarpIsCutThere) {
  // "%" is no number, yet the option is still found: interpreting does not judge the level text.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"game -warp %", "GAME"}, {"game -view -warp %", "GAME -VIEW"}, {"-warp 5", ""}};
  for (const auto& [tail, name] : cases) {
    const CommandLine line = interpret_command_tail(tail);
    ASSERT_TRUE(line.warp) << tail;
    EXPECT_EQ(line.warp->name_before, name) << tail;
  }
}

TEST(CommandLine, HelpAndVersionRequestsAreTheWholeTail) {
  // The whole trimmed tail is compared without regard to case, and an empty one asks for help.
  for (const std::string_view tail :
       {"", "   ", "-?", "/?", "  /?  ", " -? ", "--help", "-h", "--HELP", " -H ", "--Help"}) {
    EXPECT_EQ(interpret_command_tail(tail).request, TailRequest::help) << tail;
  }
  for (const std::string_view tail : {"--version", " --VERSION "}) {
    EXPECT_EQ(interpret_command_tail(tail).request, TailRequest::version) << tail;
  }
  // Anything beside them makes a file name.
  for (const std::string_view tail : {"--version demo", "--help demo", "-hh", "-? demo"}) {
    EXPECT_EQ(interpret_command_tail(tail).request, TailRequest::report) << tail;
  }
}

// A length held in one byte would leave 300 - 256 = 44 characters of this name.
TEST(CommandLine, NoLengthLimit) {
  const std::string name(300, 'd');
  EXPECT_EQ(interpret_command_tail(name).file_name, std::string(300, 'D') + ".LMP");
}

}  // namespace
}  // namespace veldrix::app
