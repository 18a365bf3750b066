#include "json/command_words.hpp"

#include <algorithm>
#include <iterator>

namespace veldrix::json {

namespace {

// The next word of the line, taken off its front: words are parted by blanks outside double
// quotes. Empty at the end of the line, as no word is.
std::string_view take_word(std::string_view& line) {
  std::size_t start = 0;
  while (start < line.size() && line[start] == ' ') ++start;
  std::size_t end = start;
  bool quoted = false;
  for (; end < line.size() && (quoted || line[end] != ' '); ++end) {
    if (line[end] == '"') quoted = !quoted;
  }
  const std::string_view word = line.substr(start, end - start);
  line.remove_prefix(end);
  return word;
}

std::string without_quotes(std::string_view word) {
  std::string text;
  std::copy_if(word.begin(), word.end(), std::back_inserter(text), [](char c) { return c != '"'; });
  return text;
}

bool is_argument(std::string_view word) {
  return !word.empty() && !word.starts_with('-');
}

}  // namespace

CommandWords split_command_line(std::string_view command_line) {
  CommandWords split;
  std::string_view line = command_line;
  std::string_view word = take_word(line);
  while (!word.empty()) {
    std::string_view next = take_word(line);
    if (word == "-iwad" && is_argument(next) && !split.iwad) {
      split.iwad = without_quotes(next);
      next = take_word(line);
    } else if (word == "-file" || word == "-deh") {
      std::vector<std::string>& arguments = word == "-file" ? split.files : split.deh;
      for (; is_argument(next); next = take_word(line)) arguments.push_back(without_quotes(next));
    } else {
      split.options.emplace_back(word);
    }
    word = next;
  }
  return split;
}

}  // namespace veldrix::json
