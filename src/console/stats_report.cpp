#include "console/stats_report.hpp"

#include <charconv>
#include <string>

#include "console/report.hpp"
#include "demo/demo_footer.hpp"

namespace veldrix::console {

namespace {

constexpr std::size_t label_width = 12;
constexpr int decimals = 2;

// "Label       :" and the value, which starts with its blank (a number's sign position).
void print_line(ConsoleWriter& console, std::string_view label, std::string_view value) {
  std::string line(label);
  line.resize(label_width, ' ');
  line += ':';
  line += value;
  console.print_text(line, PrintEnding::end_line);
}

void print_count(ConsoleWriter& console, std::string_view label, std::uint64_t count) {
  print_line(console, label, number_text(static_cast<std::int64_t>(count)));
}

void print_word(ConsoleWriter& console, std::string_view label, std::string_view word) {
  std::string value(1, ' ');
  value += word;
  print_line(console, label, value);
}

std::string_view yes_no(bool value) {
  return value ? "Yes" : "No";
}

// Two decimals, the nearest (an exact half to the even neighbour).
std::string decimal_text(double value) {
  char digits[32];
  const auto result = std::to_chars(std::begin(digits), std::end(digits), value,
                                    std::chars_format::fixed, decimals);
  std::string text(1, ' ');
  text.append(digits, result.ptr);
  if (text == " -0.00") text = " 0.00";
  return text;
}

void print_decimal(ConsoleWriter& console, std::string_view label, std::optional<double> value) {
  print_line(console, label, value ? decimal_text(*value) : std::string(" none"));
}

void print_percent(ConsoleWriter& console, std::string_view label,
                   std::optional<std::uint64_t> percent) {
  print_line(
      console, label,
      percent ? number_text(static_cast<std::int64_t>(*percent)) + "%" : std::string(" none"));
}

void print_presses(ConsoleWriter& console, std::string_view label, const stats::Presses& presses) {
  print_line(console, label,
             number_text(static_cast<std::int64_t>(presses.presses)) + " presses," +
                 number_text(static_cast<std::int64_t>(presses.one_tic)) + " one-tic");
}

// The total on the label line, then a line for each value counted; a slot table's values read
// "slot N".
template <std::size_t size>
void print_table(ConsoleWriter& console, std::string_view label,
                 const std::array<std::uint64_t, size>& table, bool slots = false) {
  std::uint64_t sum = 0;
  for (const std::uint64_t count : table) sum += count;
  print_count(console, label, sum);
  for (std::size_t value = 0; value < size; ++value) {
    if (table[value] == 0) continue;
    std::string row = number_text(static_cast<std::int64_t>(value));
    if (slots) {
      row = " slot" + row;
    } else {
      row.insert(0, 4 - std::min<std::size_t>(row.size(), 4), ' ');
    }
    row += " x" + number_text(static_cast<std::int64_t>(table[value]));
    print_line(console, "", row);
  }
}

std::string_view verdict_text(stats::SignatureVerdict verdict) {
  switch (verdict) {
    case stats::SignatureVerdict::valid:
      return "valid";
    case stats::SignatureVerdict::invalid:
      return "invalid";
    case stats::SignatureVerdict::none:
      break;
  }
  return "none";
}

std::string mouselook_text(const stats::Mouselook& mouselook) {
  if (!mouselook.lump && !mouselook.look_actions) return "No";
  std::string text = "Yes (";
  if (mouselook.lump) text += "MLOOK lump";
  if (mouselook.lump && mouselook.look_actions) text += ", ";
  if (mouselook.look_actions) text += "look actions";
  return text + ")";
}

void print_actions(ConsoleWriter& console, const stats::ActionCounts& actions) {
  print_count(console, "DSDA jumps", actions.jumps);
  print_table(console, "DSDA saves", actions.saves, true);
  print_table(console, "DSDA loads", actions.loads, true);
  print_count(console, "DSDA god", actions.god);
  print_count(console, "DSDA noclip", actions.noclip);
  print_count(console, "DSDA looks", actions.looks);
}

void print_player(ConsoleWriter& console, const stats::PlayerStatistics& player,
                  bool action_bytes) {
  console.print_text("", PrintEnding::end_line);
  print_line(console, "Player",
             number_text(player.player + 1) + " - " + std::string(player_colour(player.player)));
  print_count(console, "Tics", player.tics);
  print_count(console, "Moving tics", player.moving_tics);
  print_percent(console, "SR40", stats::percent_of_moving(player, player.sr40));
  print_percent(console, "SR45", stats::percent_of_moving(player, player.sr45));
  print_percent(console, "SR50", stats::percent_of_moving(player, player.sr50));
  print_word(console, "Turbo", yes_no(player.turbo));
  print_word(console, "Stroller", yes_no(player.stroller));
  print_count(console, "SR50 turns", player.sr50_on_turns);
  print_presses(console, "Use", player.use);
  print_presses(console, "Fire", player.fire);
  print_presses(console, "Weapon", player.weapon);
  print_decimal(console, "Turn average", stats::average_turn(player));
  print_decimal(console, "Turn std dev", stats::turn_deviation(player));
  print_table(console, "One-tic turn", player.one_tic_turns);
  print_table(console, "Sudden start", player.sudden_turn_starts);
  print_table(console, "Sudden end", player.sudden_turn_ends);
  print_table(console, "Bad SR", player.bad_straferun);
  print_line(console, "Bad SR cost", decimal_text(player.bad_straferun_cost));
  print_count(console, "Pauses", player.pauses);
  print_table(console, "Saves", player.saves, true);
  print_count(console, "Loads", player.loads);
  print_count(console, "Restarts", player.restarts);
  print_count(console, "Joins", player.joins);
  if (action_bytes) print_actions(console, player.actions);
  print_table(console, "Run", player.run);
  print_table(console, "Strafe", player.strafe);
  print_table(console, "Turn", player.turn);
}

}  // namespace

void print_statistics(ConsoleWriter& console, const stats::DemoStatistics& statistics) {
  print_word(console, "Signature", verdict_text(statistics.signature.verdict));
  if (statistics.signature.features) {
    const std::string names = demo::footer_text(
        std::span(reinterpret_cast<const std::uint8_t*>(statistics.signature.features->data()),
                  statistics.signature.features->size()));
    print_word(console, "Features", names.empty() ? "none" : names);
  }
  print_word(console, "Mouselook", mouselook_text(statistics.mouselook));
  for (const stats::PlayerStatistics& player : statistics.players) {
    print_player(console, player, statistics.action_bytes);
  }
}

}  // namespace veldrix::console
