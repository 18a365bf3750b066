#include "json/command_words.hpp"

#include <gtest/gtest.h>

namespace veldrix::json {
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
       {"-iwad", "-iwad", "\"second.wad\""}},
      // Other words stay as written, quotes and all; the option words are spelt exactly.
      {"-IWAD x.wad -record \"my demo\" -File y.wad",
       std::nullopt,
       {},
       {},
       {"-IWAD", "x.wad", "-record", "\"my demo\"", "-File", "y.wad"}},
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

}  // namespace
}  // namespace veldrix::json
