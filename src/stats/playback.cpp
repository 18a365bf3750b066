/*
 * Turns the text of an engine's two reports into records: level lines into labelled fields,
 * analysis lines into pairs of key and value. Both readers cut the text with lines_of, whose views
 * point into the caller's text, and copy what they keep into strings. A field that can't be read
 * stays empty and doesn't stop the reading.
 */
#include "stats/playback.hpp"

#include <charconv>

namespace veldrix::stats {

namespace {

// The text's lines, each without its line end or trailing blanks and CR.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a newline the rest is the last line, and the emptied text ends the loop. A newline
    // at the very end adds no empty line after it.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    // Trailing blanks leave end equal to at, and no empty word is added.
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

std::optional<FoundOfTotal> found_of_total(std::string_view word) {
  const std::size_t slash = word.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  FoundOfTotal counts;
  const auto whole = [](std::string_view digits, std::int64_t& value) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that doesn't fit, so end must reach the end of the
    // digits: "27x" is refused, as is a number too large for 64 bits.
    return !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
  };
  if (!whole(word.substr(0, slash), counts.found) || !whole(word.substr(slash + 1), counts.total)) {
    return std::nullopt;
  }
  return counts;
}

}  // namespace

std::vector<FinishedLevel> read_level_stats(std::string_view text) {
  std::vector<FinishedLevel> levels;
  for (const std::string_view line : lines_of(text)) {
    const std::vector<std::string_view> words = words_of(line);
    if (words.empty()) continue;
    FinishedLevel level;
    level.line = std::string(line);
    level.map = std::string(words[0]);
    for (std::size_t at = 1; at < words.size(); ++at) {
      const std::string_view word = words[at];
      const bool has_next = at + 1 < words.size();
      // In "MAP01 - 0:27.46 (0:27)  K: 27/27" the dash takes 0:27.46 as the time and steps past
      // it, the next word loses its parentheses to give 0:27, and "K:" takes 27/27. A total is
      // accepted only after a time.
      if (word == "-" && has_next && level.time.empty()) {
        level.time = std::string(words[++at]);
      } else if (word.size() > 2 && word.front() == '(' && word.back() == ')' &&
                 level.total.empty() && !level.time.empty()) {
        level.total = std::string(word.substr(1, word.size() - 2));
      } else if (has_next && (word == "K:" || word == "I:" || word == "S:")) {
        const std::optional<FoundOfTotal> counts = found_of_total(words[at + 1]);
        // The word after the label has not been consumed, so the loop goes on to examine it by
        // itself.
        if (!counts) continue;
        ++at;
        (word == "K:" ? level.kills : word == "I:" ? level.items : level.secrets) = counts;
      }
    }
    levels.push_back(std::move(level));
  }
  return levels;
}

std::vector<std::pair<std::string, std::string>> read_analysis(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const std::string_view line : lines_of(text)) {
    if (line.empty()) continue;
    // Only the first space divides the line: "a b c" gives the key "a" and the value "b c".
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) {
      entries.emplace_back(std::string(line), std::string());
      continue;
    }
    entries.emplace_back(std::string(line.substr(0, blank)), std::string(line.substr(blank + 1)));
  }
  return entries;
}

// The first entry wins when a key is repeated. The view points into playback's own string, so it
// must not outlive playback or a change to its analysis.
std::optional<std::string_view> analysis_value(const Playback& playback, std::string_view key) {
  for (const auto& [name, value] : playback.analysis) {
    if (name == key) return value;
  }
  return std::nullopt;
}

}  // namespace veldrix::stats
