#include "json/player_object.hpp"

#include <array>
#include <charconv>
#include <iterator>
#include <string>

namespace veldrix::json {

namespace {

// The values counted, as strings, to their counts; the values never counted are left out.
template <std::size_t size>
Value table_object(const std::array<std::uint64_t, size>& table) {
  Value object = Value::object();
  for (std::size_t value = 0; value < size; ++value) {
    if (table[value] != 0) object[std::to_string(value)] = table[value];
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
  return {{"presses", presses.presses}, {"one_tic", presses.one_tic}};
}

Value actions_object(const stats::ActionCounts& actions) {
  return {{"jumps", actions.jumps},
          {"saves", table_object(actions.saves)},
          {"loads", table_object(actions.loads)},
          {"god", actions.god},
          {"noclip", actions.noclip},
          {"looks", actions.looks}};
}

}  // namespace

double two_decimals(double value) {
  char digits[64];
  const auto end =
      std::to_chars(std::begin(digits), std::end(digits), value, std::chars_format::fixed, 2).ptr;
  double rounded = 0;
  std::from_chars(std::begin(digits), end, rounded);
  return rounded == 0 ? 0.0 : rounded;  // no -0
}

Value player_object(const stats::PlayerStatistics& player, bool action_bytes) {
  Value object = {
      {"player", player.player},
      {"tics", player.tics},
      {"moving_tics", player.moving_tics},
      {"sr40", player.sr40},
      {"sr45", player.sr45},
      {"sr50", player.sr50},
      {"sr40_percent", optional_count(stats::percent_of_moving(player, player.sr40))},
      {"sr45_percent", optional_count(stats::percent_of_moving(player, player.sr45))},
      {"sr50_percent", optional_count(stats::percent_of_moving(player, player.sr50))},
      {"turbo", player.turbo},
      {"stroller", player.stroller},
      {"sr50_turns", player.sr50_on_turns},
      {"use", presses_object(player.use)},
      {"fire", presses_object(player.fire)},
      {"weapon", presses_object(player.weapon)},
      {"turn_average", optional_fraction(stats::average_turn(player))},
      {"turn_deviation", optional_fraction(stats::turn_deviation(player))},
      {"one_tic_turns", table_object(player.one_tic_turns)},
      {"sudden_turn_starts", table_object(player.sudden_turn_starts)},
      {"sudden_turn_ends", table_object(player.sudden_turn_ends)},
      {"bad_straferun", table_object(player.bad_straferun)},
      {"bad_straferun_cost", two_decimals(player.bad_straferun_cost)},
      {"pauses", player.pauses},
      {"saves", table_object(player.saves)},
      {"loads", player.loads},
      {"restarts", player.restarts},
      {"joins", player.joins},
      {"actions", action_bytes ? actions_object(player.actions) : Value()},
      {"run", table_object(player.run)},
      {"strafe", table_object(player.strafe)},
      {"turn", table_object(player.turn)},
  };
  return object;
}

}  // namespace veldrix::json
