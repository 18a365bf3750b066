// A footer's command line, split once the way the engines split it, and what it says of how the
// demo is played: its IWAD, PWADs and DeHackEd patches, its complevel and switches, and every
// other word that was on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrix::demo {

struct CommandWords {
  std::optional<std::string> iwad;   // the argument of the first -iwad that has one
  std::vector<std::string> files;    // the arguments of every -file, in order
  std::vector<std::string> deh;      // the arguments of every -deh, in order
  std::vector<std::string> options;  // every other word, in order
  // The word after the first -complevel: all digits (shown without leading zeros), or exactly
  // "vanilla", "boom", "mbf" or "mbf21" (shown as written).
  std::optional<std::string> complevel;
  // The three switches, each spelt exactly.
  bool respawn = false;
  bool fast = false;
  bool no_monsters = false;
};

// Words are parted by blanks; a double-quoted run belongs to the word it stands in, blanks and
// all, and the quotes go (`-file "My WADs/a b.wad"` names one file; a quote never closed runs to
// the end of the line). As dsda-doom splits it, a backslash before a quote makes the quote a
// character (`\"`), and of 2n backslashes before a quote n stay and the quote counts. An argument
// is a word that does not start with '-'. The first -iwad followed by an argument takes it; -file
// and -deh take every argument up to the next word that starts with '-' (none too). The option
// words are spelt exactly. Every other word, a later -iwad and its argument among them, is an
// option word.
CommandWords split_command_line(std::string_view command_line);

// The IWAD's file name: its argument after the last '/' or '\'.
std::optional<std::string_view> iwad_file_name(const CommandWords& words);

// Whether the IWAD is one of Doom's episodes (doom.wad, doom1.wad, doomu.wad, freedoom1.wad,
// udoom.wad), ignoring case.
bool names_doom_iwad(const CommandWords& words);

}  // namespace veldrix::demo
