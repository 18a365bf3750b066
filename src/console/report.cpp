/*
 * Prints a demo's header as labelled lines. A line is either joined from its pieces in one call or
 * built over several calls, each leaving it open until the one that ends it. Values which a demo
 * may lack come last and are left out when absent, except the version, which reads "none".
 */
#include "console/report.hpp"

#include <array>

#include "demo/game_names.hpp"

namespace veldrix::console {

namespace {

// A line opened with the first of these must be closed by a call with the second, or the next
// label lands on the same line.
constexpr PrintEnding more = PrintEnding::continue_line;
constexpr PrintEnding last = PrintEnding::end_line;

// Zero and negative values both give No.
PlainText yes_no(std::int16_t value) {
  return value > 0 ? PlainText("Yes") : PlainText("No");
}

// The ending is the caller's, so that an old viewer can be followed by an arrow and the new one on
// the same line.
void print_player(ConsoleWriter& console, std::int64_t player, PrintEnding ending) {
  console.print_number(player + 1, more);  // players are shown from 1, stored from 0
  console.print_plain("- ", more);
  console.print_text(demo::player_colour(player), ending);
}

// A line of its own, one text item, for what only some demos say.
void print_optional_line(ConsoleWriter& console, PlainText label,
                         const std::optional<std::string>& text) {
  if (text) console.print_joined({label, *text}, last);
}

}  // namespace

std::optional<std::string> game_mode_name(std::optional<std::int16_t> deathmatch,
                                          std::int64_t players) {
  if (!deathmatch) return std::nullopt;
  switch (*deathmatch) {
    case 0:
      // Zero with a single player gives no name, and so no Game mode line at all.
      return players >= 2 ? std::optional<std::string>("Cooperative") : std::nullopt;
    case 1:
      return "Deathmatch";
    case 2:
      return "Altdeath";
    default:
      // A value of 3, for instance, reads "Unknown (3)".
      return "Unknown (" + std::to_string(*deathmatch) + ")";
  }
}

namespace {

// The minutes and the two-digit seconds, as duration_text gives them.
struct Duration {
  NumberText minutes;
  std::array<char, 3> seconds;  // ':' and two digits
};

Duration duration_of(std::int64_t seconds) {
  std::int64_t minutes = seconds / 60;
  // Division truncates toward zero, so a negative time with a remainder needs one minute less to
  // round down: -5 gives minute -1 and 55 seconds. The rest thus stays within 0 to 59, and each of
  // its two digits is a single character.
  if (seconds % 60 < 0) minutes -= 1;
  const std::int64_t rest = seconds - 60 * minutes;
  return {NumberText(minutes),
          {':', static_cast<char>('0' + rest / 10), static_cast<char>('0' + rest % 10)}};
}

}  // namespace

std::string duration_text(std::int64_t seconds) {
  const Duration duration = duration_of(seconds);
  std::string text(duration.minutes.view());
  text.append(duration.seconds.data(), duration.seconds.size());
  return text;
}

void print_report(ConsoleWriter& console, const ReportRequest& request,
                  const demo::DemoHeader& header, const demo::RewriteResult& rewrite) {
  // The number's text is a named local, so it outlives the call that prints it. The blank in "
  // none" stands where a number has its sign position.
  const std::optional<NumberText> version =
      header.version ? std::optional<NumberText>(*header.version) : std::nullopt;
  console.print_joined({"File Name   : ", request.file_name,
                        ",   Version      :", version ? TextPiece(*version) : TextPiece(" none")},
                       last);
  console.print_joined({"Game        : ", demo::game_name(header)}, last);

  console.print_plain("Episode     :", more);
  console.print_number(header.episode, last);

  console.print_plain("Mission     :", more);
  // The header's mission always ends the line; the old one, when asked for, comes from the
  // rewrite's result and goes before the arrow.
  if (request.show_old_map) {
    console.print_number(rewrite.old_mission, more);
    console.print_plain("-->", more);
  }
  console.print_number(header.mission, last);

  console.print_plain("Skill Level :", more);
  console.print_number(header.skill_number, more);
  console.print_plain("- ", more);
  console.print_text(demo::skill_name(header.skill_number), last);

  console.print_plain("-NoMonsters : ", more);
  console.print_plain(yes_no(header.no_monsters), last);
  console.print_plain("-Respawn    : ", more);
  console.print_plain(yes_no(header.respawn), last);
  console.print_plain("-Fast       : ", more);
  console.print_plain(yes_no(header.fast), last);

  console.print_plain("# of Players:", more);
  console.print_number(header.player_count, last);

  console.print_plain("Perspective :", more);
  if (request.show_old_viewer) {
    print_player(console, rewrite.old_viewer, more);
    console.print_plain(" -->", more);
  }
  print_player(console, header.console_player, last);

  console.print_plain("Duration    :", more);
  console.print_number(header.tics, more);
  console.print_plain("(Game Tics),", more);
  const Duration duration = duration_of(header.seconds);
  // The seconds are an array without a terminating null, hence the explicit size. The view points
  // into the local duration, which must live until this call returns.
  console.print_joined(
      {duration.minutes, std::string_view(duration.seconds.data(), duration.seconds.size())}, more);
  console.print_plain(" (Minutes)", last);

  print_optional_line(console,
                      "Game mode   : ", game_mode_name(header.deathmatch, header.player_count));
  print_optional_line(console, "Format      : ", header.format);
  print_optional_line(console, "Recorded by : ", header.recorded_by);
  print_optional_line(console, "Command line: ", header.command_line);
  for (const std::string& warning : header.warnings) {
    console.print_joined({"Warning     : ", warning}, last);
  }
}

}  // namespace veldrix::console
