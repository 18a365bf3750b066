// What one player's input shows, read from the records alone: the figures archive checkers look
// at to tell a played demo from a tool-assisted one, and whether turbo, saves or pauses were used.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "demo/tic_records.hpp"

namespace veldrix::stats {

// A count for each magnitude of a signed byte, 0..128 (0 is never counted).
inline constexpr std::size_t magnitudes = 129;
using MagnitudeTable = std::array<std::uint64_t, magnitudes>;

inline constexpr std::size_t game_save_slots = 8;
inline constexpr std::size_t action_slots = 256;

// Runs of consecutive tics holding a button, and the runs one tic long.
struct Presses {
  std::uint64_t presses = 0;
  std::uint64_t one_tic = 0;
};

// A count for each of the 256 slots a DSDA save or load names. Most demos save and load in none,
// so the counts take room only once one is counted.
class SlotCounts {
 public:
  void add(std::uint8_t slot);
  std::uint64_t operator[](std::size_t slot) const { return counts_.empty() ? 0 : counts_[slot]; }
  // Every slot's count in slot order; empty when none was counted.
  std::span<const std::uint64_t> counts() const { return counts_; }

 private:
  std::vector<std::uint64_t> counts_;
};

// The DSDA actions, counted by record; saves and loads by slot.
struct ActionCounts {
  std::uint64_t jumps = 0;
  std::uint64_t god = 0;
  std::uint64_t noclip = 0;
  std::uint64_t looks = 0;
  SlotCounts saves;
  SlotCounts loads;
};

struct PlayerStatistics {
  std::uint8_t player = 0;  // the slot, 0..3
  std::uint64_t tics = 0;
  std::uint64_t moving_tics = 0;  // forward or side not 0
  // Moving tics with |forward| 50 and |side| 40, 41..49 and 50.
  std::uint64_t sr40 = 0;
  std::uint64_t sr45 = 0;
  std::uint64_t sr50 = 0;
  // How many tics had each |forward|, |side| and |turn| (the turn's high byte).
  MagnitudeTable run{};
  MagnitudeTable strafe{};
  MagnitudeTable turn{};
  bool turbo = false;               // |forward| or |side| above 50 on some tic
  bool stroller = true;             // no tic strafes or has |forward| above 25
  std::uint64_t sr50_on_turns = 0;  // SR50 tics turning, other than a 180-degree turn (-128)
  Presses use;
  Presses fire;
  Presses weapon;
  // |turn| above 9 between two tics without a turn, from the third tic on; by |turn|.
  MagnitudeTable one_tic_turns{};
  // From the fourth tic on, |turn| above 9 after a tic without a turn and before one with a turn
  // (a start), or after a tic with a turn and before one without (an end); by |turn|.
  MagnitudeTable sudden_turn_starts{};
  MagnitudeTable sudden_turn_ends{};
  // |forward| 50 with a side other than 0, 40 and 50, within three tics of an SR50 tic; by |side|.
  MagnitudeTable bad_straferun{};
  double bad_straferun_cost = 0;  // in SR50 units: 1 - sqrt(50^2 + side^2) / 70.71 each
  std::uint64_t pauses = 0;
  std::array<std::uint64_t, game_save_slots> saves{};  // by slot
  std::uint64_t loads = 0;
  std::uint64_t restarts = 0;
  std::uint64_t joins = 0;
  ActionCounts actions;
};

// Feeds one player's records through a window of seven (the one judged, three either side), so
// that memory stays the same whatever the demo's length. A tic before the first or after the last
// counts as no turn, no button and no SR50.
class PlayerTally {
 public:
  // The figures are kept in figures, which must outlive the tally: they are made in place, never
  // copied (seven tables of 129 counts).
  PlayerTally(PlayerStatistics& figures, std::uint8_t player, bool boom_weapons);

  void add(const demo::TicRecord& record);
  // Judges the records still waiting for the tics after them: the figures are then complete.
  void finish();

 private:
  struct Seen {
    bool present = false;
    std::uint64_t index = 0;  // the player's record number, from 0
    int forward = 0;
    int side = 0;
    int turn = 0;
    bool sr50 = false;
    std::uint8_t held = 0;  // the buttons held: fire_held, use_held, weapon_held
  };
  static constexpr std::uint8_t fire_held = 0x01;
  static constexpr std::uint8_t use_held = 0x02;
  static constexpr std::uint8_t weapon_held = 0x04;
  static constexpr std::size_t window_size = 7;
  static constexpr std::size_t middle = 3;
  // The window lives in a ring a power of two long: a record is written once, in its place.
  static constexpr std::size_t ring_size = 8;

  // The window's record at place: 0 the oldest, window_size - 1 the newest.
  const Seen& window_at(std::size_t place) const {
    return ring_[(pushed_ + place - window_size) % ring_size];
  }
  // The place of the next record, which takes the window's oldest out of it.
  Seen& next() { return ring_[pushed_ % ring_size]; }
  // Counts the special tics and joins of a buttons byte; gives the buttons held as bits.
  std::uint8_t count_buttons(std::uint8_t byte);
  void count_actions(const demo::TicActions& actions);
  // Whether a record of the window is SR50.
  bool near_sr50() const;
  void judge_middle();

  bool boom_weapons_;
  std::array<Seen, ring_size> ring_{};
  std::uint64_t pushed_ = 0;  // records put in the window, the empty ones after the last included
  PlayerStatistics& figures_;
};

std::uint64_t total(const MagnitudeTable& table);
// count as a share of the moving tics, in percent rounded down; none when no tic moves.
std::optional<std::uint64_t> percent_of_moving(const PlayerStatistics& figures,
                                               std::uint64_t count);
// The mean of |turn| over the turning tics; none without one.
std::optional<double> average_turn(const PlayerStatistics& figures);
// The sample standard deviation (n - 1) of |turn| over the turning tics; none with fewer than two.
std::optional<double> turn_deviation(const PlayerStatistics& figures);

}  // namespace veldrix::stats
