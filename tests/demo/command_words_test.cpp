#include "demo/command_words.hpp"

#include <gtest/gtest.h>

namespace veldrix::demo {
namespace {

struct Case {
  std::string_view line;
  std::optional<std::string> iwad;
  std::vector<std::string> files;
  std::vector<std::string> deh;
  std::vector<std::string> options;
};

TEST(CommandWords, IwadFilesDehAndTheOtherWords) {
  const Case cases[] = {
      {"", std::nullopt, {}, {}, {}},
      {"-iwad \"freedoom2.wad\"", "freedoom2.wad", {}, {}, {}},
      // dsda-doom's order: the IWAD, the PWADs, the patches, then the settings.
      {"-iwad \"doom2.wad\" -file \"a.wad\" \"b.wad\" -deh \"c.deh\" -complevel 9 -skill 4",
       "doom2.wad",
       {"a.wad", "b.wad"},
       {"c.deh"},
       {"-complevel", "9", "-skill", "4"}},
      // A quoted argument keeps its blanks and its folders; quotes anywhere in it go.
      {"-iwad \"C:\\My WADs\\doom.wad\" -file \"My PWADs/x y.wad\" z\"q\".wad",
       "C:\\My WADs\\doom.wad",
       {"My PWADs/x y.wad", "zq.wad"},
       {},
       {}},
      // Blanks around words count for nothing; every -file and -deh adds to its list.
      {"  -file a.wad   -fast -file b.wad -deh d1.deh d2.bex  ",
       std::nullopt,
       {"a.wad", "b.wad"},
       {"d1.deh", "d2.bex"},
       {"-fast"}},
      // An option with no argument after it takes none; a later -iwad is an option word.
      {"-iwad -file -deh -iwad first.wad -iwad \"second.wad\"",
       "first.wad",
       {},
       {},
       {"-iwad", "-iwad", "second.wad"}},
      // Every word loses its quotes, as the engines split it; the option words are spelt exactly.
      {"-IWAD x.wad -record \"my demo\" -File y.wad",
       std::nullopt,
       {},
       {},
       {"-IWAD", "x.wad", "-record", "my demo", "-File", "y.wad"}},
      // Quoted words hold what would be options outside the quotes.
      {"-iwad doom2.wad -file \"old -complevel 2 maps.wad\" -fast",
       "doom2.wad",
       {"old -complevel 2 maps.wad"},
       {},
       {"-fast"}},
      // Backslashes before a quote, as dsda-doom reads them: an odd run keeps the quote as a
      // character, an even one counts it, half of either run stays; other backslashes stand.
      {"-iwad freedoom1.wad -file \"a\\\" b.wad\" c.wad",
       "freedoom1.wad",
       {"a\" b.wad", "c.wad"},
       {},
       {}},
      {"-file \"x\\\\\" y.wad -deh C:\\dir\\z.deh",
       std::nullopt,
       {"x\\", "y.wad"},
       {"C:\\dir\\z.deh"},
       {}},
      // A quote never closed runs to the end of the line.
      {"-file \"a b -deh c", std::nullopt, {"a b -deh c"}, {}, {}},
  };
  for (const Case& c : cases) {
    const CommandWords words = split_command_line(c.line);
    EXPECT_EQ(words.iwad, c.iwad) << c.line;
    EXPECT_EQ(words.files, c.files) << c.line;
    EXPECT_EQ(words.deh, c.deh) << c.line;
    EXPECT_EQ(words.options, c.options) << c.line;
  }
}

TEST(CommandWords, TheComplevelAndTheSwitches) {
  struct Settings {
    std::string_view command_line;
    std::optional<std::string> complevel;
    bool respawn;
    bool fast;
    bool no_monsters;
  };
  const Settings cases[] = {
      {"-iwad \"freedoom2.wad\" -complevel 2 ", "2", false, false, false},
      {"-complevel 0 -respawn -fast -nomonsters", "0", true, true, true},
      {"-complevel 007 -complevel 4", "7", false, false, false},
      {"-complevel x4 -complevel 4", std::nullopt, false, false, false},
      {"-complevel", std::nullopt, false, false, false},
      {"-FAST -fast2 \"-nomonsters\" -complevel  12", "12", false, false, true},
      {"", std::nullopt, false, false, false},
      // Woof's words, exactly as written.
      {"-iwad \"freedoom2.wad\" -complevel vanilla -gameversion 1.9", "vanilla", false, false,
       false},
      {"-complevel boom", "boom", false, false, false},
      {"-complevel mbf -fast", "mbf", false, true, false},
      {"-complevel mbf21", "mbf21", false, false, false},
      {"-complevel Vanilla", std::nullopt, false, false, false},
      {"-complevel MBF21", std::nullopt, false, false, false},
      {"-complevel mbf2", std::nullopt, false, false, false},
      {"-complevel \"vanilla\"", "vanilla", false, false, false},
      {"-complevel -complevel vanilla", std::nullopt, false, false, false},
      // Inside quotes the words are a file's name, not options.
      {"-iwad doom2.wad -file \"old -complevel 2 maps.wad\" -fast", std::nullopt, false, true,
       false},
      {"-file \"a -fast.wad\" -deh \"-respawn x.deh\"", std::nullopt, false, false, false},
  };
  for (const Settings& c : cases) {
    const CommandWords words = split_command_line(c.command_line);
    EXPECT_EQ(words.complevel, c.complevel) << c.command_line;
    EXPECT_EQ(words.respawn, c.respawn) << c.command_line;
    EXPECT_EQ(words.fast, c.fast) << c.command_line;
    EXPECT_EQ(words.no_monsters, c.no_monsters) << c.command_line;
  }
}

TEST(CommandWords, TheIwadAndWhetherItIsDoom) {
  struct Iwad {
    std::string_view command_line;
    std::optional<std::string_view> name;
    bool doom;
  };
  const Iwad cases[] = {
      {"-iwad \"freedoom1.wad\" -complevel 2 ", "freedoom1.wad", true},
      {"-iwad \"freedoom2.wad\"", "freedoom2.wad", false},
      {"-iwad DOOM.WAD", "DOOM.WAD", true},
      {"-iwad \"C:\\games\\Doom1.Wad\"", "Doom1.Wad", true},
      {"-iwad \"C:\\My Games\\doom.wad\"", "doom.wad", true},
      {"-iwad /usr/share/games/doom/doomu.wad", "doomu.wad", true},
      {"-iwad dir\\sub/udoom.wad", "udoom.wad", true},
      {"-iwad \"doom.wad\" -iwad doom2.wad", "doom.wad", true},
      {"-iwad do\"om.w\"ad", "doom.wad", true},
      {"-iwad doom2.wad", "doom2.wad", false},
      {"-iwad doom.wad.bak", "doom.wad.bak", false},
      {"-iwad tnt.wad -file doom.wad", "tnt.wad", false},
      {"-iwad \"my doom.wad\"", "my doom.wad", false},
      {"-iwad folder/", "", false},
      {"-iwad", std::nullopt, false},
      {"-IWAD doom.wad", std::nullopt, false},
      {"-file doom.wad", std::nullopt, false},
  };
  for (const Iwad& c : cases) {
    const CommandWords words = split_command_line(c.command_line);
    EXPECT_EQ(iwad_file_name(words), c.name) << c.command_line;
    EXPECT_EQ(names_doom_iwad(words), c.doom) << c.command_line;
  }
}

}  // namespace
}  // namespace veldrix::demo
