// Kept on purpose from the original tool: the level text is at most two characters long and
// stands one character after the option word, so "-WARP12" reads its level as before.
#include "app/command_line.hpp"

#include <algorithm>

#include "app/demo_names.hpp"
#include "common/ascii_case.hpp"

namespace veldrix::app {

namespace {

constexpr std::string_view warp_option = "-WARP";
constexpr std::string_view view_option = "-VIEW";
// The level text stands one character after the option word and is at most two long: the
// original tool read a level of one or two digits, and longer texts are cut the same way.
constexpr std::size_t level_text_gap = 1;
constexpr std::size_t level_text_length = 2;

std::string_view without_trailing_blanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

TailRequest request_of(std::string_view normalised) {
  if (normalised.empty() || normalised == "-?" || normalised == "/?" || normalised == "--HELP" ||
      normalised == "-H") {
    return TailRequest::help;
  }
  return normalised == "--VERSION" ? TailRequest::version : TailRequest::report;
}

// The command tail up to a carriage return or NUL, without leading and trailing blanks.
std::string_view trim_command_tail(std::string_view tail) {
  const auto end =
      std::find_if(tail.begin(), tail.end(), [](char c) { return c == '\r' || c == '\0'; });
  tail = tail.substr(0, static_cast<std::size_t>(end - tail.begin()));
  const std::size_t first = tail.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return tail.substr(first, tail.find_last_not_of(' ') - first + 1);
}

// The first place where option starts a word: at the start of the tail or right after a blank.
// Only the start is tested, so "-WARP12" and "-VIEWX" count; "MY-VIEW" is a name.
std::size_t find_option_word(std::string_view tail, std::string_view option) {
  for (std::size_t at = tail.find(option); at != std::string_view::npos;
       at = tail.find(option, at + 1)) {
    if (at == 0 || tail[at - 1] == ' ') return at;
  }
  return std::string_view::npos;
}

}  // namespace

std::string normalise_command_tail(std::string_view tail) {
  return upper_cased(trim_command_tail(tail));
}

CommandLine interpret_command_tail(std::string_view tail) {
  CommandLine line;
  const std::string_view trimmed = trim_command_tail(tail);
  line.normalised = upper_cased(trimmed);
  line.request = request_of(line.normalised);
  if (line.request != TailRequest::report) return line;

  const std::string_view normalised = line.normalised;
  std::string_view name = normalised;
  const std::size_t warp_at = find_option_word(normalised, warp_option);
  if (warp_at != std::string_view::npos) {
    name = without_trailing_blanks(name.substr(0, warp_at));
    const std::size_t level_at = warp_at + warp_option.size() + level_text_gap;
    line.warp = WarpWords{
        std::string(name),
        std::string(level_at < normalised.size() ? normalised.substr(level_at, level_text_length)
                                                 : std::string_view())};
  }

  const std::size_t view_at = find_option_word(normalised, view_option);
  if (view_at != std::string_view::npos) {
    // A cut at -VIEW keeps all of the text before it, so it matters only when -VIEW comes first.
    if (!line.warp || view_at < warp_at) name = name.substr(0, view_at);
    name = without_trailing_blanks(name);
    line.view_requested = true;
  }

  // The name as typed is the same cut of the tail, before upper-casing, completed alike.
  DemoName completed = complete_demo_name(trimmed.substr(0, name.size()), name);
  line.file_name = std::move(completed.upper);
  line.typed_file_name = std::move(completed.typed);
  line.bare_file_name = std::move(completed.bare_typed);
  line.bare_upper_name = std::move(completed.bare_upper);
  return line;
}

}  // namespace veldrix::app
