// A footer's command line in the words --json lists: what the demo needs to play (its IWAD, its
// PWADs and its DeHackEd patches) and everything else that was on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrix::json {

struct CommandWords {
  std::optional<std::string> iwad;   // the argument of the first -iwad that has one
  std::vector<std::string> files;    // the arguments of every -file, in order
  std::vector<std::string> deh;      // the arguments of every -deh, in order
  std::vector<std::string> options;  // every other word, in order, as written
};

// Words are parted by blanks, except inside double quotes: `"My WADs/a.wad"` is one word. An
// argument is a word that does not start with '-'. The first -iwad followed by an argument takes
// it; -file and -deh take every argument up to the next word that starts with '-' (none too).
// The option words are spelt exactly, and the arguments taken lose their quotes. Every other
// word, a later -iwad and its argument among them, is an option word as written.
CommandWords split_command_line(std::string_view command_line);

}  // namespace veldrix::json
