#include "demo/command_words.hpp"

#include <algorithm>
#include <iterator>

#include "common/ascii_case.hpp"

namespace veldrix::demo {

namespace {

// The next word of the line, taken off its front, without its quotes; false at the end of the
// line. Words are parted by blanks outside double quotes.
bool take_word(std::string_view& line, std::string& word) {
  std::size_t at = 0;
  while (at < line.size() && line[at] == ' ') ++at;
  if (at == line.size()) return false;
  word.clear();
  bool quoted = false;
  for (; at < line.size() && (quoted || line[at] != ' '); ++at) {
    if (line[at] == '"') {
      quoted = !quoted;
    } else {
      word += line[at];
    }
  }
  line.remove_prefix(at);
  return true;
}

bool is_argument(const std::optional<std::string>& word) {
  return word && !word->empty() && !word->starts_with('-');
}

bool all_digits(std::string_view word) {
  return !word.empty() &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The complevel a word after "-complevel" gives, if any.
std::optional<std::string> complevel_word(const std::optional<std::string>& word) {
  if (!word) return std::nullopt;
  if (all_digits(*word)) {
    return word->substr(std::min(word->find_first_not_of('0'), word->size() - 1));
  }
  constexpr std::string_view named_levels[] = {"vanilla", "boom", "mbf", "mbf21"};
  if (std::find(std::begin(named_levels), std::end(named_levels), *word) !=
      std::end(named_levels)) {
    return word;
  }
  return std::nullopt;
}

}  // namespace

CommandWords split_command_line(std::string_view command_line) {
  CommandWords split;
  std::string_view line = command_line;
  const auto next_word = [&]() -> std::optional<std::string> {
    std::string word;
    if (!take_word(line, word)) return std::nullopt;
    return word;
  };
  bool complevel_seen = false;
  std::optional<std::string> word = next_word();
  while (word) {
    std::optional<std::string> next = next_word();
    split.respawn = split.respawn || *word == "-respawn";
    split.fast = split.fast || *word == "-fast";
    split.no_monsters = split.no_monsters || *word == "-nomonsters";
    if (*word == "-complevel" && !complevel_seen) {
      complevel_seen = true;
      split.complevel = complevel_word(next);
    }
    if (*word == "-iwad" && is_argument(next) && !split.iwad) {
      split.iwad = std::move(next);
      next = next_word();
    } else if (*word == "-file" || *word == "-deh") {
      std::vector<std::string>& arguments = *word == "-file" ? split.files : split.deh;
      for (; is_argument(next); next = next_word()) arguments.push_back(std::move(*next));
    } else {
      split.options.push_back(std::move(*word));
    }
    word = std::move(next);
  }
  return split;
}

std::optional<std::string_view> iwad_file_name(const CommandWords& words) {
  if (!words.iwad) return std::nullopt;
  const std::string_view path = *words.iwad;
  const std::size_t folder_end = path.find_last_of("/\\");
  return folder_end == std::string_view::npos ? path : path.substr(folder_end + 1);
}

bool names_doom_iwad(const CommandWords& words) {
  constexpr std::string_view doom_iwads[] = {"doom.wad", "doom1.wad", "doomu.wad", "freedoom1.wad",
                                             "udoom.wad"};
  const std::optional<std::string_view> name = iwad_file_name(words);
  return name &&
         std::any_of(std::begin(doom_iwads), std::end(doom_iwads),
                     [&](std::string_view doom) { return equal_ignoring_case(*name, doom); });
}

}  // namespace veldrix::demo
