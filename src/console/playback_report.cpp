/*
 * Makes each line of a playback's outcome as one string and hands it to the console whole. Without
 * a command the block stops after the engine line and the note; without analysis it stops after
 * the levels.
 */
#include "console/playback_report.hpp"

#include <string>

namespace veldrix::console {

namespace {

void print_line(ConsoleWriter& console, std::string_view label, std::string_view value) {
  std::string line(label);
  line.resize(12, ' ');
  line += ": ";
  line += value;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  console.print_text(line, PrintEnding::end_line);
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    // An empty word is quoted so that it still shows, as "".
    const bool quoted = word.empty() || word.find_first_of(" \t\"") != std::string::npos;
    text += quoted ? "\"" + word + "\"" : word;
  }
  return text;
}

}  // namespace

void print_playback(ConsoleWriter& console, const stats::Playback& playback) {
  print_line(console, "Playback",
             playback.engine + (playback.version ? " " + *playback.version : ""));
  if (!playback.command.empty()) print_line(console, "Command", joined(playback.command));
  if (playback.note) console.print_text("playback: " + *playback.note, PrintEnding::end_line);
  if (playback.command.empty()) return;
  print_line(console, "Levels", std::to_string(playback.levels.size()));
  // The empty label becomes 12 blanks, which puts each level under the values.
  for (const stats::FinishedLevel& level : playback.levels) print_line(console, "", level.line);
  if (playback.analysis.empty()) return;
  print_line(console, "Analysis", std::to_string(playback.analysis.size()));
  for (const auto& [name, value] : playback.analysis) print_line(console, "", name + " " + value);
}

}  // namespace veldrix::console
