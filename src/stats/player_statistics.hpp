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
  // The records of the present player at index of every tic of batch: this player's.
  void add_tics(const demo::TicBatch& batch, std::size_t index);
  // Judges the records still waiting for the tics after them: the figures are then complete.
  void finish();

 private:
  static constexpr std::size_t middle = 3;

  // What the window holds and what is counted of every record, kept out of the tables' way while
  // records are added.
  struct Window {
    std::uint64_t marks;
    std::uint64_t sr50_on_turns;
  };
  Window window() const { return {marks_, 0}; }
  // Keeps the window after records more records.
  void keep(const Window& window, std::uint64_t records);
  void push(const demo::TicRecord& record, Window& window);
  // Counts the special tics and joins of a buttons byte that has bit 6 or 7.
  void count_special_buttons(std::uint8_t byte);
  void count_actions(const demo::TicActions& actions);
  // Judges the window's middle record, the player's record index, into f: side_and_turn holds
  // its side and turn bytes.
  static void judge_middle(PlayerStatistics& f, std::uint64_t index, std::uint64_t marks,
                           std::uint16_t side_and_turn);

  bool boom_weapons_;
  // The window as it moves, the newest record in the low bits: a byte of marks a record (the
  // buttons held, turning, SR50, and what makes it worth judging). The records before the first
  // are all 0.
  std::uint64_t marks_ = 0;
  // The side and turn bytes of the last records to be judged for them, by record number.
  std::array<std::uint16_t, 4> recent_{};
  std::uint64_t pushed_ = 0;  // records put in the window, the empty ones after the last included
  // The records by what their forward and side are together (0, 50 or another forward; 0, 40,
  // 41..49, 50 or another side): the moving tics and the SR figures come from them at the end.
  std::array<std::uint64_t, 3 * 5> places_{};
  // The records by their forward, side and turn bytes.
  struct ByteCounts {
    std::array<std::uint64_t, 256> run{};
    std::array<std::uint64_t, 256> strafe{};
    std::array<std::uint64_t, 256> turn{};
  };
  ByteCounts bytes_{};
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
