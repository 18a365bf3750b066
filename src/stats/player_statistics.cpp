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

constexpr std::uint8_t special_tic = 0x80;
constexpr std::uint8_t special_buttons = special_tic | 0x40;  // and a join's bit

// A record's marks: the buttons held as the low bits of a buttons byte without the special bit
// (fire, use, a weapon change), then turning, SR50, and what makes the record worth judging: a
// press started, a turn above big_turn, a strafe-run with a side other than 0, 40 and 50.
constexpr std::uint32_t fire_held = 0x01;
constexpr std::uint32_t use_held = 0x02;
constexpr std::uint32_t weapon_held = 0x04;
constexpr std::uint32_t held_buttons = fire_held | use_held | weapon_held;
constexpr std::uint32_t press_start = 0x08;  // the bit above held_buttons: a carry shows it
constexpr std::uint32_t turning = 0x10;
constexpr std::uint32_t sr50_mark = 0x20;
constexpr std::uint32_t sharp_turn = 0x40;
constexpr std::uint32_t odd_strafe_run = 0x80;
constexpr std::uint32_t to_judge = press_start | sharp_turn | odd_strafe_run;
// The SR50 marks of the window's seven records.
constexpr std::uint64_t sr50_window = 0x0020202020202020;

constexpr std::size_t byte_values = 256;

int magnitude(std::uint8_t byte) {
  return std::abs(int{static_cast<std::int8_t>(byte)});
}

// A signed byte's magnitude, by the byte.
constexpr std::array<std::uint8_t, byte_values> magnitude_of = [] {
  std::array<std::uint8_t, byte_values> magnitudes{};
  for (std::size_t byte = 0; byte < byte_values; ++byte) {
    magnitudes[byte] = static_cast<std::uint8_t>(byte < 128 ? byte : 256 - byte);
  }
  return magnitudes;
}();

// What the figures of moving need of forward and side together: forward 0 or 50 or another, and
// side 0, 40, 41..49, 50 or another; a record is counted at its pair's place.
constexpr std::size_t still = 0, running = 1, other_forward = 2, forward_kinds = 3;
constexpr std::size_t no_side = 0, side_40 = 1, side_45 = 2, side_50 = 3, other_side = 4,
                      side_kinds = 5;

// Each forward byte's first place, and each side byte's place after it.
constexpr std::array<std::uint8_t, byte_values> forward_places = [] {
  std::array<std::uint8_t, byte_values> places{};
  for (std::size_t byte = 0; byte < byte_values; ++byte) {
    const int forward = magnitude_of[byte];
    places[byte] = static_cast<std::uint8_t>((forward == 0            ? still
                                              : forward == full_speed ? running
                                                                      : other_forward) *
                                             side_kinds);
  }
  return places;
}();
constexpr std::array<std::uint8_t, byte_values> side_places = [] {
  std::array<std::uint8_t, byte_values> places{};
  for (std::size_t byte = 0; byte < byte_values; ++byte) {
    const int side = magnitude_of[byte];
    places[byte] = static_cast<std::uint8_t>(side == 0                               ? no_side
                                             : side == strafe_40                     ? side_40
                                             : side < full_speed && side > strafe_40 ? side_45
                                             : side == full_speed                    ? side_50
                                                                                     : other_side);
  }
  return places;
}();

// The marks a place gives: SR50, and a strafe-run with a side other than 0, 40 and 50.
constexpr std::array<std::uint8_t, forward_kinds* side_kinds> place_marks = [] {
  std::array<std::uint8_t, forward_kinds * side_kinds> marks{};
  marks[running * side_kinds + side_45] = odd_strafe_run;
  marks[running * side_kinds + side_50] = sr50_mark;
  marks[running * side_kinds + other_side] = odd_strafe_run;
  return marks;
}();

// The marks a turn byte gives: turning, and turning by more than big_turn.
constexpr std::array<std::uint8_t, byte_values> turn_marks = [] {
  std::array<std::uint8_t, byte_values> marks{};
  for (std::size_t byte = 1; byte < byte_values; ++byte) {
    const int turn = byte < 128 ? int(byte) : 256 - int(byte);
    marks[byte] = static_cast<std::uint8_t>(turning | (turn > big_turn ? sharp_turn : 0));
  }
  return marks;
}();

// The marks of a buttons byte (the low 8 bits of the index) after a record whose buttons held were
// those of the index's high bits: the buttons held, and a press started. A special tic holds none.
constexpr std::array<std::uint8_t, 8 * byte_values> button_marks = [] {
  std::array<std::uint8_t, 8 * byte_values> marks{};
  for (std::size_t before = 0; before < 8; ++before) {
    for (std::size_t byte = 0; byte < byte_values; ++byte) {
      const std::uint32_t held = (byte & special_tic) != 0 ? 0 : byte & held_buttons;
      marks[before * byte_values + byte] =
          static_cast<std::uint8_t>(held | ((held & ~before) != 0 ? press_start : 0));
    }
  }
  return marks;
}();

// A press starts where the button is held and was not on the tic before.
void count_press(Presses& presses, std::uint64_t starts, std::uint64_t after,
                 std::uint32_t button) {
  if ((starts & button) == 0) return;
  ++presses.presses;
  if ((after & button) == 0) ++presses.one_tic;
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
  Window w = window();
  push(record, w);
  keep(w, 1);
}

void PlayerTally::add_tics(const demo::TicBatch& batch, std::size_t index) {
  Window w = window();
  batch.for_each_of(index, [&](const demo::TicRecord& record) { push(record, w); });
  keep(w, batch.tics());
}

void PlayerTally::keep(const Window& w, std::uint64_t records) {
  figures_.tics += records;
  pushed_ += records;
  figures_.sr50_on_turns += w.sr50_on_turns;
  marks_ = w.marks;
}

[[gnu::always_inline]] inline void PlayerTally::push(const demo::TicRecord& record, Window& w) {
  const auto forward = static_cast<std::uint8_t>(record.forward);
  const auto side = static_cast<std::uint8_t>(record.side);
  const auto turn = static_cast<std::uint8_t>(record.turn);
  const std::size_t place = forward_places[forward] + side_places[side];

  // Most records press no button and carry no action: they need neither decoded.
  if ((record.buttons & special_buttons) != 0) [[unlikely]]
    count_special_buttons(record.buttons);
  if (record.actions.bits != 0) [[unlikely]]
    count_actions(record.actions);
  const std::uint32_t mark = button_marks[(w.marks & held_buttons) * byte_values + record.buttons] |
                             place_marks[place] | turn_marks[turn];

  // Counted by the byte, folded into magnitudes at the end.
  ++bytes_.run[forward];
  ++bytes_.strafe[side];
  ++bytes_.turn[turn];
  ++places_[place];
  // A 180-degree turn is a turn byte of -128: 0 in its low seven bits too.
  w.sr50_on_turns += (mark & sr50_mark) != 0 && (turn & 0x7F) != 0 ? 1 : 0;

  w.marks = w.marks << 8 | mark;
  // Only a record to be judged for its turn or side needs them kept.
  if ((mark & (sharp_turn | odd_strafe_run)) != 0) [[unlikely]] {
    recent_[record.tic % recent_.size()] = static_cast<std::uint16_t>(side << 8 | turn);
  }
  // A player has a record in every tic: the tic is the record's number.
  if (((w.marks >> (8 * middle)) & to_judge) != 0) {
    judge_middle(figures_, record.tic - middle, w.marks,
                 recent_[(record.tic - middle) % recent_.size()]);
  }
}

void PlayerTally::count_special_buttons(std::uint8_t byte) {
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
    marks_ <<= 8;
    ++pushed_;
    if (((marks_ >> (8 * middle)) & to_judge) != 0) {
      const std::uint64_t index = pushed_ - middle - 1;
      judge_middle(figures_, index, marks_, recent_[index % recent_.size()]);
    }
  }
  PlayerStatistics& f = figures_;
  // Each magnitude but 0 from its byte and its negative's (-128 has none).
  for (std::size_t byte = 1; byte < byte_values; ++byte) {
    const std::size_t m = magnitude_of[byte];
    f.run[m] += bytes_.run[byte];
    f.strafe[m] += bytes_.strafe[byte];
    f.turn[m] += bytes_.turn[byte];
  }
  const auto place = [&](std::size_t forward, std::size_t side) {
    return places_[forward * side_kinds + side];
  };
  f.moving_tics = f.tics - place(still, no_side);
  f.sr40 = place(running, side_40);
  f.sr45 = place(running, side_45);
  f.sr50 = place(running, side_50);
  const auto none = [](std::span<const std::uint64_t> counts) {
    return std::all_of(counts.begin(), counts.end(), [](std::uint64_t n) { return n == 0; });
  };
  f.turbo = !none(std::span(f.run).subspan(full_speed + 1)) ||
            !none(std::span(f.strafe).subspan(full_speed + 1));
  // No record strafes, or goes forward faster than walking.
  f.stroller =
      none(std::span(f.strafe).subspan(1)) && none(std::span(f.run).subspan(stroller_forward + 1));
}

// Judges the middle record of a window whose middle is worth judging. The window's records
// before the first are empty ones, all 0.
void PlayerTally::judge_middle(PlayerStatistics& f, std::uint64_t index, std::uint64_t marks,
                               std::uint16_t side_and_turn) {
  const std::uint64_t now = marks >> (8 * middle);
  const std::uint64_t before = marks >> (8 * (middle + 1));
  const std::uint64_t after = marks >> (8 * (middle - 1));

  if ((now & press_start) != 0) {
    const std::uint64_t starts = now & ~before & held_buttons;
    count_press(f.use, starts, after, use_held);
    count_press(f.fire, starts, after, fire_held);
    count_press(f.weapon, starts, after, weapon_held);
  }

  if ((now & sharp_turn) != 0) {
    const auto turn = static_cast<std::size_t>(magnitude(static_cast<std::uint8_t>(side_and_turn)));
    const bool turning_before = (before & turning) != 0;
    const bool turning_after = (after & turning) != 0;
    if (index >= one_tic_turns_from && !turning_before && !turning_after) {
      ++f.one_tic_turns[turn];
    }
    if (index >= sudden_turns_from) {
      if (!turning_before && turning_after) ++f.sudden_turn_starts[turn];
      if (turning_before && !turning_after) ++f.sudden_turn_ends[turn];
    }
  }

  if ((now & odd_strafe_run) != 0 && (marks & sr50_window) != 0) {
    const int side = magnitude(static_cast<std::uint8_t>(side_and_turn >> 8));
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
