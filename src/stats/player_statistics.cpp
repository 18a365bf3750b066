#include "stats/player_statistics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "demo/tic_buttons.hpp"

namespace veldrix::stats {

namespace {

constexpr int full_speed = 50;        // the keyboard's largest forward and side move (running)
constexpr int strafe_40 = 40;         // the side move of strafe keys while running
constexpr int stroller_forward = 25;  // walking
constexpr int big_turn = 9;           // a turn above this counts as a one-tic or sudden turn
constexpr int turn_180 = -128;        // the 180-degree turn key
constexpr std::uint64_t one_tic_turns_from = 2;
constexpr std::uint64_t sudden_turns_from = 3;
constexpr double sr50_length = 70.71;  // sqrt(50^2 + 50^2)

bool is_sr50(int forward, int side) {
  return std::abs(forward) == full_speed && std::abs(side) == full_speed;
}

// A press starts where the button is held and was not on the tic before.
void count_press(Presses& presses, bool before, bool now, bool after) {
  if (!now || before) return;
  ++presses.presses;
  if (!after) ++presses.one_tic;
}

}  // namespace

void SlotCounts::add(std::uint8_t slot) {
  if (counts_.empty()) counts_.resize(action_slots);
  ++counts_[slot];
}

PlayerTally::PlayerTally(PlayerStatistics& figures, std::uint8_t player, bool boom_weapons)
    : boom_weapons_(boom_weapons), figures_(figures) {
  figures_.player = player;
}

void PlayerTally::add(const demo::TicRecord& record) {
  PlayerStatistics& f = figures_;
  const int forward = std::abs(int{record.forward});
  const int side = std::abs(int{record.side});
  const int turn = std::abs(int{record.turn});

  Seen& seen = next();
  seen.present = true;
  seen.index = f.tics++;
  seen.forward = record.forward;
  seen.side = record.side;
  seen.turn = record.turn;
  seen.sr50 = is_sr50(forward, side);
  // Most records press no button and carry no action: they need neither decoded.
  seen.held = record.buttons != 0 ? count_buttons(record.buttons) : 0;
  if (record.actions.bits != 0) count_actions(record.actions);

  if (forward != 0 || side != 0) {
    ++f.moving_tics;
    if (forward == full_speed) {
      f.sr40 += side == strafe_40 ? 1 : 0;
      f.sr45 += side > strafe_40 && side < full_speed ? 1 : 0;
      f.sr50 += side == full_speed ? 1 : 0;
    }
  }
  if (forward != 0) ++f.run[static_cast<std::size_t>(forward)];
  if (side != 0) ++f.strafe[static_cast<std::size_t>(side)];
  if (turn != 0) ++f.turn[static_cast<std::size_t>(turn)];
  if (forward > full_speed || side > full_speed) f.turbo = true;
  if (side != 0 || forward > stroller_forward) f.stroller = false;
  if (seen.sr50 && record.turn != 0 && record.turn != turn_180) ++f.sr50_on_turns;

  ++pushed_;
  judge_middle();
}

std::uint8_t PlayerTally::count_buttons(std::uint8_t byte) {
  PlayerStatistics& f = figures_;
  const demo::TicButtons buttons = demo::decode_buttons(byte, boom_weapons_);
  switch (buttons.special) {
    case demo::SpecialTic::pause:
      ++f.pauses;
      break;
    case demo::SpecialTic::save:
      ++f.saves[static_cast<std::size_t>(buttons.save_slot)];
      break;
    case demo::SpecialTic::load:
      ++f.loads;
      break;
    case demo::SpecialTic::restart:
      ++f.restarts;
      break;
    case demo::SpecialTic::none:
      break;
  }
  if (buttons.join) ++f.joins;
  // Each flag taken on its own: a copy of adjacent flags as one wider word would wait on the byte
  // stores that made them.
  return static_cast<std::uint8_t>((buttons.fire ? fire_held : 0) | (buttons.use ? use_held : 0) |
                                   (buttons.weapon != 0 ? weapon_held : 0));
}

void PlayerTally::count_actions(const demo::TicActions& actions) {
  ActionCounts& counts = figures_.actions;
  if ((actions.bits & demo::action_jump) != 0) ++counts.jumps;
  if ((actions.bits & demo::action_save) != 0) counts.saves.add(actions.save_slot);
  if ((actions.bits & demo::action_load) != 0) counts.loads.add(actions.load_slot);
  if ((actions.bits & demo::action_god) != 0) ++counts.god;
  if ((actions.bits & demo::action_noclip) != 0) ++counts.noclip;
  if ((actions.bits & demo::action_look) != 0) ++counts.looks;
}

void PlayerTally::finish() {
  for (std::size_t i = 0; i < middle; ++i) {
    next() = Seen{};
    ++pushed_;
    judge_middle();
  }
}

inline bool PlayerTally::near_sr50() const {
  for (std::size_t place = 0; place < window_size; ++place) {
    if (window_at(place).sr50) return true;
  }
  return false;
}

inline void PlayerTally::judge_middle() {
  const Seen& now = window_at(middle);
  if (!now.present) return;
  const Seen& before = window_at(middle - 1);
  const Seen& after = window_at(middle + 1);
  PlayerStatistics& f = figures_;

  if (now.held != 0) {
    const auto held = [](const Seen& seen, std::uint8_t button) {
      return (seen.held & button) != 0;
    };
    for (const auto& [presses, button] :
         {std::pair{&f.use, use_held}, std::pair{&f.fire, fire_held},
          std::pair{&f.weapon, weapon_held}}) {
      count_press(*presses, held(before, button), held(now, button), held(after, button));
    }
  }

  const int turn = std::abs(now.turn);
  if (turn > big_turn) {
    const auto at = static_cast<std::size_t>(turn);
    if (now.index >= one_tic_turns_from && before.turn == 0 && after.turn == 0) {
      ++f.one_tic_turns[at];
    }
    if (now.index >= sudden_turns_from) {
      if (before.turn == 0 && after.turn != 0) ++f.sudden_turn_starts[at];
      if (before.turn != 0 && after.turn == 0) ++f.sudden_turn_ends[at];
    }
  }

  const int side = std::abs(now.side);
  if (std::abs(now.forward) == full_speed && side != 0 && side != strafe_40 && side != full_speed &&
      near_sr50()) {
    ++f.bad_straferun[static_cast<std::size_t>(side)];
    f.bad_straferun_cost +=
        1 - std::sqrt(double(full_speed * full_speed + side * side)) / sr50_length;
  }
}

std::uint64_t total(const MagnitudeTable& table) {
  return std::accumulate(table.begin(), table.end(), std::uint64_t{0});
}

std::optional<std::uint64_t> percent_of_moving(const PlayerStatistics& figures,
                                               std::uint64_t count) {
  if (figures.moving_tics == 0) return std::nullopt;
  return count * 100 / figures.moving_tics;
}

namespace {

// The turning tics and the sum of their |turn|.
struct TurnSum {
  std::uint64_t tics = 0;
  std::uint64_t sum = 0;
};

TurnSum turn_sum(const PlayerStatistics& figures) {
  TurnSum turns;
  // A magnitude never turned by adds nothing: only those turned by are summed.
  for (std::size_t turn = 1; turn < magnitudes; ++turn) {
    if (figures.turn[turn] == 0) continue;
    turns.tics += figures.turn[turn];
    turns.sum += turn * figures.turn[turn];
  }
  return turns;
}

}  // namespace

std::optional<double> average_turn(const PlayerStatistics& figures) {
  const TurnSum turns = turn_sum(figures);
  if (turns.tics == 0) return std::nullopt;
  return double(turns.sum) / double(turns.tics);
}

std::optional<double> turn_deviation(const PlayerStatistics& figures) {
  const TurnSum turns = turn_sum(figures);
  if (turns.tics < 2) return std::nullopt;
  const double mean = double(turns.sum) / double(turns.tics);
  double squares = 0;
  for (std::size_t turn = 1; turn < magnitudes; ++turn) {
    if (figures.turn[turn] == 0) continue;
    const double off = double(turn) - mean;
    squares += off * off * double(figures.turn[turn]);
  }
  return std::sqrt(squares / double(turns.tics - 1));
}

}  // namespace veldrix::stats
