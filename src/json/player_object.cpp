/*
 * Writes one player's statistics as a JSON object with its members in a fixed order. Single
 * figures go straight to the writer, while write_table turns a table of counts, indexed by value,
 * into a sparse object by stepping from one counted value to the next with next_counted. The
 * percentages and the turn average and deviation come from the stats functions as optionals, and
 * end up as null when there is none.
 */
#include "json/player_object.hpp"

#include <charconv>
#include <span>

namespace veldrix::json {

namespace {

// The first value from this one on that was counted; the table's size when none is. Most of a
// table is 0, skipped four counts at a time.
std::size_t next_counted(std::span<const std::uint64_t> table, std::size_t value) {
  // The OR of four counts is 0 only when all four are. In a table of 10 whose first count is at 6,
  // this loop goes from 0 to 4 and stops, since 4 to 7 hold a count, and the loop below steps on
  // to 6. That loop also covers the end of the table, where fewer than four are left.
  while (value + 4 <= table.size() &&
         (table[value] | table[value + 1] | table[value + 2] | table[value + 3]) == 0) {
    value += 4;
  }
  while (value < table.size() && table[value] == 0) ++value;
  return value;
}

// The values counted, as strings, to their counts; the values never counted are left out.
void write_table(JsonWriter& json, std::span<const std::uint64_t> table) {
  json.begin_object();
  // Starting again at value + 1 passes the entry just written. After the table's last entry that
  // is the table's size, which next_counted gives back without reading, and the loop ends. A table
  // of zeros gives an empty object.
  for (std::size_t value = next_counted(table, 0); value < table.size();
       value = next_counted(table, value + 1)) {
    // A 64-bit value has 20 digits at most, so to_chars has room for it. It writes no terminating
    // zero, hence the view measured from its end pointer.
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    json.key(std::string_view(digits, static_cast<std::size_t>(end - digits)))
        .integer(table[value]);
  }
  json.end_object();
}

void write_optional_fraction(JsonWriter& json, std::optional<double> value) {
  value ? json.fraction(*value) : json.null();
}

void write_presses(JsonWriter& json, const stats::Presses& presses) {
  json.begin_object();
  json.key("presses").integer(presses.presses);
  json.key("one_tic").integer(presses.one_tic);
  json.end_object();
}

void write_actions(JsonWriter& json, const stats::ActionCounts& actions) {
  json.begin_object();
  json.key("jumps").integer(actions.jumps);
  write_table(json.key("saves"), actions.saves.counts());
  write_table(json.key("loads"), actions.loads.counts());
  json.key("god").integer(actions.god);
  json.key("noclip").integer(actions.noclip);
  json.key("looks").integer(actions.looks);
  json.end_object();
}

}  // namespace

void write_player(JsonWriter& json, const stats::PlayerStatistics& player, bool action_bytes) {
  json.begin_object();
  json.key("player").integer(player.player);
  json.key("tics").integer(player.tics);
  json.key("moving_tics").integer(player.moving_tics);
  json.key("sr40").integer(player.sr40);
  json.key("sr45").integer(player.sr45);
  json.key("sr50").integer(player.sr50);
  json.key("sr40_percent").optional_integer(stats::percent_of_moving(player, player.sr40));
  json.key("sr45_percent").optional_integer(stats::percent_of_moving(player, player.sr45));
  json.key("sr50_percent").optional_integer(stats::percent_of_moving(player, player.sr50));
  json.key("turbo").boolean(player.turbo);
  json.key("stroller").boolean(player.stroller);
  json.key("sr50_turns").integer(player.sr50_on_turns);
  write_presses(json.key("use"), player.use);
  write_presses(json.key("fire"), player.fire);
  write_presses(json.key("weapon"), player.weapon);
  write_optional_fraction(json.key("turn_average"), stats::average_turn(player));
  write_optional_fraction(json.key("turn_deviation"), stats::turn_deviation(player));
  write_table(json.key("one_tic_turns"), player.one_tic_turns);
  write_table(json.key("sudden_turn_starts"), player.sudden_turn_starts);
  write_table(json.key("sudden_turn_ends"), player.sudden_turn_ends);
  write_table(json.key("bad_straferun"), player.bad_straferun);
  json.key("bad_straferun_cost").fraction(player.bad_straferun_cost);
  json.key("pauses").integer(player.pauses);
  write_table(json.key("saves"), player.saves);
  json.key("loads").integer(player.loads);
  json.key("restarts").integer(player.restarts);
  json.key("joins").integer(player.joins);
  // The key is written in both cases; null tells records without action bytes from records whose
  // action counts are all 0.
  action_bytes ? write_actions(json.key("actions"), player.actions) : json.key("actions").null();
  write_table(json.key("run"), player.run);
  write_table(json.key("strafe"), player.strafe);
  write_table(json.key("turn"), player.turn);
  json.end_object();
}

}  // namespace veldrix::json
