#include "json/command_words.hpp"

#include <algorithm>
#include <iterator>

namespace veldrix::json {

namespace {

// The words of the line: parted by blanks outside double quotes.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t start = at;
    bool quoted = false;
    for (; at < line.size() && (quoted || line[at] != ' '); ++at) {
      if (line[at] == '"') quoted = !quoted;
    }
    words.push_back(line.substr(start, at - start));
  }
  return words;
}

std::string without_quotes(std::string_view word) {
  std::string text;
  std::copy_if(word.begin(), word.end(), std::back_inserter(text), [](char c) { return c != '"'; });
  return text;
}

bool is_argument(std::string_view word) {
  return !word.starts_with('-');
}

}  // namespace

CommandWords split_command_line(std::string_view command_line) {
  CommandWords split;
  const std::vector<std::string_view> words = words_of(command_line);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    const bool has_argument = i + 1 < words.size() && is_argument(words[i + 1]);
    if (word == "-iwad" && has_argument && !split.iwad) {
      split.iwad = without_quotes(words[++i]);
    } else if (word == "-file" || word == "-deh") {
      std::vector<std::string>& arguments = word == "-file" ? split.files : split.deh;
      while (i + 1 < words.size() && is_argument(words[i + 1])) {
        arguments.push_back(without_quotes(words[++i]));
      }
    } else {
      split.options.emplace_back(word);
    }
  }
  return split;
}

}  // namespace veldrix::json
