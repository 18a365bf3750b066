#include "app/command_line.hpp"

#include "app/level_reading.hpp"
#include "app/run_end.hpp"
#include "app/usage_screen.hpp"

namespace veldrix::app {

namespace {

using console::PrintEnding;

constexpr std::string_view warp_option = "-WARP";
constexpr std::string_view view_option = "-VIEW";
constexpr std::string_view demo_extension = ".LMP";
constexpr std::string_view version_request = "--VERSION";
constexpr std::int16_t highest_level = 32;
// The level text stands one character after the option word and is at most two long.
constexpr std::size_t level_text_gap = 1;
constexpr std::size_t level_text_length = 2;

void remove_trailing_blanks(std::string& text) {
  const std::size_t last = text.find_last_not_of(' ');
  text.erase(last == std::string::npos ? 0 : last + 1);
}

bool is_help_request(std::string_view tail) {
  return tail.empty() || tail == "-?" || tail == "/?" || tail == "--HELP" || tail == "-H";
}

// The command tail up to a carriage return or NUL, without leading and trailing blanks.
std::string_view trim_command_tail(std::string_view tail) {
  tail = tail.substr(0, tail.find_first_of(std::string_view("\r\0", 2)));
  const std::size_t first = tail.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return tail.substr(first, tail.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string normalise_command_tail(std::string_view tail) {
  std::string normalised(trim_command_tail(tail));
  for (char& c : normalised) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return normalised;
}

RunOptions interpret_command_tail(std::string_view tail, std::string& working_name,
                                  console::ConsoleWriter& console) {
  working_name = normalise_command_tail(tail);
  const std::string normalised = working_name;
  if (is_help_request(normalised)) show_usage(console, exit_success);
  if (normalised == version_request) {
    console.print_text(version_line(), PrintEnding::end_line);
    end_run(exit_success);
  }

  RunOptions options;
  const std::size_t warp_at = normalised.find(warp_option);
  if (warp_at != std::string::npos) {
    options.warp_requested = true;
    console.print_text(normalised, PrintEnding::end_line);
    working_name.erase(warp_at);
    remove_trailing_blanks(working_name);
    const std::size_t level_at = warp_at + warp_option.size() + level_text_gap;
    const std::string_view level_text =
        level_at < normalised.size()
            ? std::string_view(normalised).substr(level_at, level_text_length)
            : std::string_view();
    options.warp_level = read_level_text(level_text);
    if (options.warp_level > highest_level) {
      console.print_text(
          "Error: Level number too high:" + console::number_text(options.warp_level) + "\r",
          PrintEnding::end_line);
      show_usage(console, exit_failure,
                 "level " + std::to_string(options.warp_level) + " is higher than 32");
    }
  }

  const std::size_t view_at = normalised.find(view_option);
  if (view_at != std::string::npos) {
    if (!options.warp_requested || view_at < warp_at) working_name.erase(view_at);
    remove_trailing_blanks(working_name);
    options.view_requested = true;
  }

  // The name as typed is the same cut of the tail, before upper-casing, completed alike.
  options.typed_file_name = trim_command_tail(tail).substr(0, working_name.size());
  if (!working_name.ends_with(demo_extension)) {
    working_name += demo_extension;
    options.typed_file_name += demo_extension;
  }
  options.file_name = working_name;
  return options;
}

}  // namespace veldrix::app
