// What an engine saw when it played a demo (--play): the levels it finished, as its levelstat.txt
// gives them, every key of its analysis.txt as written, the engine and the command line it was run
// with; or the note that tells why there was no play.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldrix::stats {

// Found of total, as "27/27" gives them.
struct FoundOfTotal {
  std::int64_t found = 0;
  std::int64_t total = 0;
};

// One line of levelstat.txt: "MAP01 - 0:27.46 (0:27)  K: 27/27  I: 9/9  S: 4/4".
struct FinishedLevel {
  std::string map;
  std::string time;   // the level's time, as printed
  std::string total;  // the running total, without its parentheses
  std::optional<FoundOfTotal> kills;
  std::optional<FoundOfTotal> items;
  std::optional<FoundOfTotal> secrets;
  std::string line;  // the line as written, without its line end
};

struct Playback {
  std::string engine;                  // the engine's path
  std::optional<std::string> version;  // as the engine tells it ("0.25.6")
  std::vector<std::string> command;    // the engine's command line, the engine first
  std::vector<FinishedLevel> levels;   // empty when no level was finished
  // analysis.txt's keys and values in the order written; a value is the rest of its line.
  std::vector<std::pair<std::string, std::string>> analysis;
  // Why the demo was not played, or its play gave nothing: "missing WAD NAME", "timed out after
  // 10 s", an engine's failure with its last line of error output. None after a play that left
  // its analysis.
  std::optional<std::string> note;
};

// The levels of a levelstat.txt's text, a line each; fields read by their labels ("K:", "I:",
// "S:"), the map first, the time after "-", the total in parentheses. Empty lines are passed over.
std::vector<FinishedLevel> read_level_stats(std::string_view text);

// The keys and values of an analysis.txt's text: on each line, the key up to the first blank and
// the value after it, trailing blanks and CR dropped.
std::vector<std::pair<std::string, std::string>> read_analysis(std::string_view text);

// The value of key in the analysis; none when it has no such key.
std::optional<std::string_view> analysis_value(const Playback& playback, std::string_view key);

}  // namespace veldrix::stats
