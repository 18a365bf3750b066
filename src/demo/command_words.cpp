#include "demo/command_words.hpp"

#include <algorithm>
#include <iterator>

#include "common/ascii_case.hpp"

namespace veldrix::demo {

namespace {

// The words of a line, one at a time, without their quotes: words are parted by blanks outside
// double quotes. A word holding no quote is a view of the line itself; one that held quotes stays
// valid until the word after the next is read.
class Words {
 public:
  explicit Words(std::string_view line) : line_(line) { advance(); }

  // The word ahead; none at the end of the line.
  const std::optional<std::string_view>& ahead() const { return ahead_; }

  // Takes the word ahead, and reads the next.
  std::string_view take() {
    const std::string_view word = *ahead_;
    advance();
    return word;
  }

 private:
  void advance() {
    std::size_t start = 0;
    while (start < line_.size() && line_[start] == ' ') ++start;
    if (start == line_.size()) {
      ahead_.reset();
      return;
    }
    // A word with no quote ends at the next blank; one quoted whole, as the recorders quote a
    // file's name, ends at its closing quote: either is the line's own characters.
    if (line_[start] == '"') {
      const std::size_t close = line_.find('"', start + 1);
      if (close != std::string_view::npos &&
          (close + 1 == line_.size() || line_[close + 1] == ' ')) {
        const std::string_view inside = line_.substr(start + 1, close - start - 1);
        if (inside.find('\\') == std::string_view::npos) {
          ahead_ = inside;
          line_.remove_prefix(close + 1);
          return;
        }
      }
    } else {
      const std::size_t blank = std::min(line_.find(' ', start), line_.size());
      if (line_.substr(start, blank - start).find('"') == std::string_view::npos) {
        ahead_ = line_.substr(start, blank - start);
        line_.remove_prefix(blank);
        return;
      }
    }
    // A quote opens or closes a quoted run, unless backslashes stand before it: of 2n of them n
    // stay and the quote counts, of 2n + 1 the quote is one of the word's characters. Other
    // backslashes are characters as they stand.
    std::size_t end = start;
    bool quoted = false;
    bool quotes = false;
    while (end < line_.size() && (quoted || line_[end] != ' ')) {
      if (line_[end] == '\\') {
        const std::size_t run_end = line_.find_first_not_of('\\', end);
        if (run_end != std::string_view::npos && line_[run_end] == '"') {
          quotes = true;
          if ((run_end - end) % 2 == 0) quoted = !quoted;
          end = run_end + 1;
        } else {
          end = run_end == std::string_view::npos ? line_.size() : run_end;
        }
        continue;
      }
      if (line_[end] == '"') {
        quoted = !quoted;
        quotes = true;
      }
      ++end;
    }
    ahead_ = line_.substr(start, end - start);
    line_.remove_prefix(end);
    if (quotes) {
      std::string& unquoted = unquoted_[next_unquoted_];
      next_unquoted_ ^= 1;
      unquoted = without_quotes(*ahead_);
      ahead_ = unquoted;
    }
  }

  // The word's characters: its quotes gone, the backslashes before a quote halved.
  static std::string without_quotes(std::string_view word) {
    std::string text;
    text.reserve(word.size());
    for (std::size_t at = 0; at < word.size();) {
      if (word[at] == '\\') {
        const std::size_t run_end = std::min(word.find_first_not_of('\\', at), word.size());
        const std::size_t run = run_end - at;
        if (run_end < word.size() && word[run_end] == '"') {
          text.append(run / 2, '\\');
          if (run % 2 != 0) text += '"';
          at = run_end + 1;
        } else {
          text.append(run, '\\');
          at = run_end;
        }
      } else {
        if (word[at] != '"') text += word[at];
        ++at;
      }
    }
    return text;
  }

  std::string_view line_;
  std::optional<std::string_view> ahead_;
  std::string unquoted_[2];
  int next_unquoted_ = 0;
};

bool is_argument(const std::optional<std::string_view>& word) {
  return word && !word->empty() && !word->starts_with('-');
}

bool all_digits(std::string_view word) {
  return !word.empty() &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The complevel a word after "-complevel" gives, if any.
std::optional<std::string> complevel_word(const std::optional<std::string_view>& word) {
  if (!word) return std::nullopt;
  if (all_digits(*word)) {
    return std::string(word->substr(std::min(word->find_first_not_of('0'), word->size() - 1)));
  }
  constexpr std::string_view named_levels[] = {"vanilla", "boom", "mbf", "mbf21"};
  if (std::find(std::begin(named_levels), std::end(named_levels), *word) !=
      std::end(named_levels)) {
    return std::string(*word);
  }
  return std::nullopt;
}

}  // namespace

CommandWords split_command_line(std::string_view command_line) {
  CommandWords split;
  Words words(command_line);
  bool complevel_seen = false;
  while (words.ahead()) {
    const std::string_view word = words.take();
    split.respawn = split.respawn || word == "-respawn";
    split.fast = split.fast || word == "-fast";
    split.no_monsters = split.no_monsters || word == "-nomonsters";
    if (word == "-complevel" && !complevel_seen) {
      complevel_seen = true;
      split.complevel = complevel_word(words.ahead());
    }
    if (word == "-iwad" && is_argument(words.ahead()) && !split.iwad) {
      split.iwad = std::string(words.take());
    } else if (word == "-file" || word == "-deh") {
      std::vector<std::string>& arguments = word == "-file" ? split.files : split.deh;
      while (is_argument(words.ahead())) arguments.emplace_back(words.take());
    } else {
      split.options.emplace_back(word);
    }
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
