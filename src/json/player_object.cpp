#include "json/player_object.hpp"

#include <array>
#include <charconv>
#include <iterator>
#include <span>
#include <string>

namespace veldrix::json {

namespace {

constexpr std::size_t player_keys = 31;

// The values counted, as strings, to their counts; the values never counted are left out.
Value table_object(std::span<const std::uint64_t> table) {
  std::size_t counted = 0;
  for (const std::uint64_t count : table) counted += count != 0 ? 1 : 0;
  Value object = object_with_room(counted);
  for (std::size_t value = 0; value < table.size(); ++value) {
    if (table[value] == 0) continue;
    char digits[4];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    put(object, std::string_view(digits, static_cast<std::size_t>(end - digits)), table[value]);
  }
  return object;
}

Value optional_fraction(std::optional<double> value) {
  return value ? Value(two_decimals(*value)) : Value();
}

Value optional_count(std::optional<std::uint64_t> value) {
  return value ? Value(*value) : Value();
}

Value presses_object(const stats::Presses& presses) {
  Value object = object_with_room(2);
  put(object, "presses", presses.presses);
  put(object, "one_tic", presses.one_tic);
  return object;
}

Value actions_object(const stats::ActionCounts& actions) {
  Value object = object_with_room(6);
  put(object, "jumps", actions.jumps);
  put(object, "saves", table_object(actions.saves.counts()));
  put(object, "loads", table_object(actions.loads.counts()));
  put(object, "god", actions.god);
  put(object, "noclip", actions.noclip);
  put(object, "looks", actions.looks);
  return object;
}

}  // namespace

// The digits --stats shows, read back as a whole number of hundredths, whose quotient by 100 is
// the double nearest them. (Reading the text as a double would link a reader whose start-up every
// run pays for.)
double two_decimals(double value) {
  char digits[64];
  const auto [end, too_long] =
      std::to_chars(std::begin(digits), std::end(digits), value, std::chars_format::fixed, 2);
  if (too_long != std::errc()) return value;
  std::string hundredths(digits, end);
  hundredths.erase(hundredths.size() - 3, 1);  // the decimal point
  std::int64_t whole = 0;
  const auto [stop, error] =
      std::from_chars(hundredths.data(), hundredths.data() + hundredths.size(), whole);
  if (error != std::errc() || stop != hundredths.data() + hundredths.size()) return value;
  return whole == 0 ? 0.0 : static_cast<double>(whole) / 100;  // no -0
}

Value player_object(const stats::PlayerStatistics& player, bool action_bytes) {
  Value object = object_with_room(player_keys);
  put(object, "player", player.player);
  put(object, "tics", player.tics);
  put(object, "moving_tics", player.moving_tics);
  put(object, "sr40", player.sr40);
  put(object, "sr45", player.sr45);
  put(object, "sr50", player.sr50);
  put(object, "sr40_percent", optional_count(stats::percent_of_moving(player, player.sr40)));
  put(object, "sr45_percent", optional_count(stats::percent_of_moving(player, player.sr45)));
  put(object, "sr50_percent", optional_count(stats::percent_of_moving(player, player.sr50)));
  put(object, "turbo", player.turbo);
  put(object, "stroller", player.stroller);
  put(object, "sr50_turns", player.sr50_on_turns);
  put(object, "use", presses_object(player.use));
  put(object, "fire", presses_object(player.fire));
  put(object, "weapon", presses_object(player.weapon));
  put(object, "turn_average", optional_fraction(stats::average_turn(player)));
  put(object, "turn_deviation", optional_fraction(stats::turn_deviation(player)));
  put(object, "one_tic_turns", table_object(player.one_tic_turns));
  put(object, "sudden_turn_starts", table_object(player.sudden_turn_starts));
  put(object, "sudden_turn_ends", table_object(player.sudden_turn_ends));
  put(object, "bad_straferun", table_object(player.bad_straferun));
  put(object, "bad_straferun_cost", two_decimals(player.bad_straferun_cost));
  put(object, "pauses", player.pauses);
  put(object, "saves", table_object(player.saves));
  put(object, "loads", player.loads);
  put(object, "restarts", player.restarts);
  put(object, "joins", player.joins);
  put(object, "actions", action_bytes ? actions_object(player.actions) : Value());
  put(object, "run", table_object(player.run));
  put(object, "strafe", table_object(player.strafe));
  put(object, "turn", table_object(player.turn));
  return object;
}

}  // namespace veldrix::json
