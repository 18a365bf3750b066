/*
 * Feeds short made-up input sequences for one player through PlayerTally and checks the figures
 * that come out. A case is one row of a table: a description, its tics and a function of
 * expectations. figures_of turns the tics into records, adds them in order, finishes the tally and
 * returns the figures, which start fresh for each case. A second test takes the same path with
 * boom_weapons off.
 */
#include "stats/player_statistics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace veldrix::stats {
namespace {

// One tic in plain ints, so that cases can write 0x81 or -128 without casts. Members left out of a
// brace list are zero, and {} is a tic with no input.
struct Input {
  int forward = 0;
  int side = 0;
  int turn = 0;
  int buttons = 0;
  demo::TicActions actions = {};
};

// The tally fills the figures it was constructed with, so they are complete only after finish()
// and are returned after that call. Tics are numbered from 0, and the constructor and the records
// must name the same player, 2.
PlayerStatistics figures_of(const std::vector<Input>& tics, bool boom_weapons = true) {
  PlayerStatistics figures;
  PlayerTally tally(figures, 2, boom_weapons);
  std::uint64_t tic = 0;
  for (const Input& in : tics) {
    demo::TicRecord record;
    record.tic = tic++;
    record.player = 2;
    record.forward = static_cast<std::int8_t>(in.forward);
    record.side = static_cast<std::int8_t>(in.side);
    record.turn = static_cast<std::int8_t>(in.turn);
    // The same turn in 16-bit units, with the 8-bit value as the high byte: 5 becomes 1280 and
    // -128 becomes -32768, the lowest value that still fits.
    record.full_turn = static_cast<std::int16_t>(in.turn * 256);
    record.buttons = static_cast<std::uint8_t>(in.buttons);
    record.actions = in.actions;
    tally.add(record);
  }
  tally.finish();
  return figures;
}

// tics tics of nothing, then the given ones.
std::vector<Input> after_still(std::size_t tics, std::vector<Input> then) {
  std::vector<Input> all(tics);
  all.insert(all.end(), then.begin(), then.end());
  return all;
}

// A table holding exactly the counts given, by magnitude.
MagnitudeTable table(std::initializer_list<std::pair<std::size_t, std::uint64_t>> counts) {
  // Starts with all counts at zero, so comparing with a whole table also proves that no other
  // magnitude was counted.
  MagnitudeTable t{};
  for (const auto& [magnitude, count] : counts) t[magnitude] = count;
  return t;
}

constexpr int fire = 0x01;
constexpr int use = 0x02;
constexpr int change = 0x04;

TEST(PlayerStatistics, EveryRuleAtItsEdges) {
  // Forward and side both 50, the pair the straferun cases measure distance from.
  const Input sr50{50, 50};
  const struct {
    const char* what;
    std::vector<Input> tics;
    std::function<void(const PlayerStatistics&)> check;
  } cases[] = {
      {"no record: nothing moves, no share, a stroller",
       {},
       [](const PlayerStatistics& f) {
         EXPECT_EQ(f.tics, 0u);
         // With no moving tic there is nothing to divide by, so the share is absent rather than 0.
         EXPECT_EQ(percent_of_moving(f, f.sr50), std::nullopt);
         EXPECT_TRUE(f.stroller);
         EXPECT_FALSE(f.turbo);
         // No record was added here, so the player number can only come from the tally's
         // constructor.
         EXPECT_EQ(f.player, 2);
       }},
      {"SR40, SR45 at 41 and 49, SR50; 51, forward 49 and standing still are none of them",
       {{50, 40}, {-50, -41}, {50, 49}, {-50, 50}, {50, 51}, {49, 50}, {0, 0}, {50, -45}},
       [](const PlayerStatistics& f) {
         EXPECT_EQ(f.tics, 8u);
         EXPECT_EQ(f.moving_tics, 7u);
         EXPECT_EQ(f.sr40, 1u);
         // Sides 41, 49 and 45 count, whatever their sign; the tic with forward 49 moves but
         // belongs to none of the three kinds.
         EXPECT_EQ(f.sr45, 3u);
         EXPECT_EQ(f.sr50, 1u);
         EXPECT_EQ(percent_of_moving(f, f.sr40), 14u);  // 1/7, rounded down
         EXPECT_EQ(percent_of_moving(f, f.sr45), 42u);  // 3/7
         // Signs are dropped, so -50 and 50 share an entry, and the still tic leaves no count at
         // magnitude 0.
         EXPECT_EQ(f.run, table({{49, 1}, {50, 6}}));
         EXPECT_EQ(f.strafe, table({{40, 1}, {41, 1}, {45, 1}, {49, 1}, {50, 2}, {51, 1}}));
       }},
      {"only sideways is moving too",
       {{0, 10}},
       [](const PlayerStatistics& f) {
         EXPECT_EQ(f.moving_tics, 1u);
         // One tic moved, so the share exists and is 0, unlike the case without records.
         EXPECT_EQ(percent_of_moving(f, f.sr50), 0u);
       }},
      {"turbo: forward or side above 50",
       {{50, 50}, {0, -51}},
       [](const PlayerStatistics& f) { EXPECT_TRUE(f.turbo); }},
      {"no turbo at 50",
       {{-50, -50}, {50, 50}},
       [](const PlayerStatistics& f) { EXPECT_FALSE(f.turbo); }},
      {"turbo backwards", {{-51, 0}}, [](const PlayerStatistics& f) { EXPECT_TRUE(f.turbo); }},
      {"a stroller walks at 25",
       {{25, 0}, {-25, 0}, {0, 0, 10}},
       [](const PlayerStatistics& f) { EXPECT_TRUE(f.stroller); }},
      {"no stroller at 26",
       {{-26, 0}},
       [](const PlayerStatistics& f) { EXPECT_FALSE(f.stroller); }},
      {"no stroller with any strafe",
       {{0, 1}},
       [](const PlayerStatistics& f) { EXPECT_FALSE(f.stroller); }},
      {"SR50 on turns, but not a 180-degree turn, no turn, or a turn without SR50",
       {{50, 50, 5}, {50, -50, -128}, {-50, 50, 0}, {50, 49, 5}, {-50, -50, -1}},
       [](const PlayerStatistics& f) { EXPECT_EQ(f.sr50_on_turns, 2u); }},
      {"a one-tic press at the first and at the last tic; a held press; a special tic ends one",
       {{0, 0, 0, use},
        {},
        {0, 0, 0, fire | change},
        {0, 0, 0, fire | change},
        {0, 0, 0, 0x81},
        {0, 0, 0, fire},
        {},
        {0, 0, 0, fire | use}},
       [](const PlayerStatistics& f) {
         EXPECT_EQ(f.use.presses, 2u);
         EXPECT_EQ(f.use.one_tic, 2u);
         // The presses are the held pair, the one after the special tic and the one at the last
         // tic. The special 0x81 has the fire bit set too, yet it parts presses instead of
         // prolonging them.
         EXPECT_EQ(f.fire.presses, 3u);
         EXPECT_EQ(f.fire.one_tic, 2u);
         EXPECT_EQ(f.weapon.presses, 1u);
         EXPECT_EQ(f.weapon.one_tic, 0u);
       }},
      {"the turn speed over |turn|",
       {{0, 0, 2}, {0, 0, -4}, {}},
       [](const PlayerStatistics& f) {
         EXPECT_EQ(average_turn(f), 3.0);
         // The squared distances from the mean of 3 add up to 2 and are divided by one less than
         // the two turning tics, giving the root of 2. The still tic enters neither figure.
         EXPECT_DOUBLE_EQ(*turn_deviation(f), std::sqrt(2.0));
         EXPECT_EQ(f.turn, table({{2, 1}, {4, 1}}));
       }},
      {"one turning tic: an average, no deviation",
       {{0, 0, -7}},
       [](const PlayerStatistics& f) {
         EXPECT_EQ(average_turn(f), 7.0);
         EXPECT_EQ(turn_deviation(f), std::nullopt);
       }},
      {"no turning tic: neither",
       {{50, 0}},
       [](const PlayerStatistics& f) {
         EXPECT_EQ(average_turn(f), std::nullopt);
         EXPECT_EQ(turn_deviation(f), std::nullopt);
       }},
      {"one-tic turns from the third tic on, above 9, the last tic too",
       {{0, 0, 0},
        {0, 0, 12},
        {0, 0, 0},
        {0, 0, -10},
        {0, 0, 0},
        {0, 0, 9},
        {0, 0, 0},
        {0, 0, 20},
        {0, 0, 3},
        {0, 0, 0},
        {0, 0, 11}},
       [](const PlayerStatistics& f) {
         // The 12 comes at the second tic, too early; 9 is not above 9; 20 is followed by another
         // turning tic. That leaves -10, stored as 10, and the 11 that ends the input.
         EXPECT_EQ(f.one_tic_turns, table({{10, 1}, {11, 1}}));
       }},
      {"a one-tic turn at the third tic",
       {{}, {}, {0, 0, 15}},
       [](const PlayerStatistics& f) {
         EXPECT_EQ(f.one_tic_turns, table({{15, 1}}));
       }},
      {"sudden turns at the third tic (left out) and the fourth",
       {{}, {}, {0, 0, 30}, {0, 0, 1}, {}, {}, {}},
       [](const PlayerStatistics& f) {
         // The 30 follows a still tic but comes at the third tic; the next case counts a start of
         // -30 one tic later.
         EXPECT_EQ(total(f.sudden_turn_starts), 0u);
         EXPECT_EQ(total(f.sudden_turn_ends), 0u);
       }},
      {"a sudden start at the fourth tic, an end at the sixth, a run too long for either",
       {{}, {}, {}, {0, 0, -30}, {0, 0, 1}, {0, 0, 25}, {}, {0, 0, 2}, {0, 0, 40}, {0, 0, 2}},
       [](const PlayerStatistics& f) {
         // The -30 follows a still tic and the 25 comes before one. The 40 has turning tics on
         // both sides, so it is neither a start nor an end.
         EXPECT_EQ(f.sudden_turn_starts, table({{30, 1}}));
         EXPECT_EQ(f.sudden_turn_ends, table({{25, 1}}));
       }},
      {"a sudden end at the last tic", after_still(3, {{0, 0, 3}, {0, 0, 60}}),
       [](const PlayerStatistics& f) {
         EXPECT_EQ(f.sudden_turn_ends, table({{60, 1}}));
       }},
      {"bad straferun three tics away from SR50 either side, not four",
       {{50, 45}, {}, {}, sr50, {}, {}, {-50, -30}, {50, 20}, {50, 40}, {49, 30}, {}, sr50},
       [](const PlayerStatistics& f) {
         // The tics with sides 45 and -30 are each three tics from the first SR50. Side 20 is four
         // from both SR50s; side 40 and forward 49 are three and two from the last one, but do not
         // qualify.
         EXPECT_EQ(f.bad_straferun, table({{30, 1}, {45, 1}}));
         // Each bad tic costs the part of a full SR50 move it falls short of, whose length is
         // about 70.71. Side 45 loses about 0.049 and side 30 about 0.175, so the sum is near
         // 0.224.
         const double cost =
             2 - (std::sqrt(2500.0 + 45 * 45) + std::sqrt(2500.0 + 30 * 30)) / 70.71;
         EXPECT_DOUBLE_EQ(f.bad_straferun_cost, cost);
       }},
      {"bad straferun four tics away is none",
       {sr50, {}, {}, {}, {50, 45}},
       [](const PlayerStatistics& f) { EXPECT_EQ(total(f.bad_straferun), 0u); }},
      {"special tics: pause, save in slot 2, load, restart; none is a press",
       {{0, 0, 0, 0x81},
        {0, 0, 0, 0x80 | 0x02 | (2 << 2)},
        {0, 0, 0, 0x80},
        {0, 0, 0, 0x83},
        {0, 0, 0, 0x80 | 0x02 | (7 << 2)},
        {0, 0, 0, 0xC1}},
       [](const PlayerStatistics& f) {
         EXPECT_EQ(f.pauses, 2u);
         // The slot sits in bits 2 to 4: slot 2 makes the byte 0x8A and slot 7 makes it 0x9E.
         EXPECT_EQ(f.saves[2], 1u);
         EXPECT_EQ(f.saves[7], 1u);
         EXPECT_EQ(f.loads, 1u);
         EXPECT_EQ(f.restarts, 1u);
         // 0xC1 has bit 6 set as well, but bit 7 makes it special, so it counts as a pause and not
         // as a join.
         EXPECT_EQ(f.joins, 0u);
         EXPECT_EQ(f.fire.presses + f.use.presses + f.weapon.presses, 0u);
       }},
      {"a join is bit 6 without a weapon change; with one it is the weapon's",
       {{0, 0, 0, 0x40}, {0, 0, 0, 0x41}, {0, 0, 0, 0x44}},
       [](const PlayerStatistics& f) {
         // 0x40 and 0x41 are the joins, and 0x41 is a fire press besides; 0x44 carries the weapon
         // change bit and counts only there.
         EXPECT_EQ(f.joins, 2u);
         EXPECT_EQ(f.weapon.presses, 1u);
         EXPECT_EQ(f.fire.presses, 1u);
       }},
      {"each DSDA action with its data",
       {{0, 0, 0, 0, {0x01}},
        {0, 0, 0, 0, {0x02, 4}},
        {0, 0, 0, 0, {0x04, 0, 200}},
        {0, 0, 0, 0, {0x08}},
        {0, 0, 0, 0, {0x10}},
        {0, 0, 0, 0, {0x20, 0, 0, -300}},
        {0, 0, 0, 0, {0x3F, 4, 9, 5}},
        {0, 0, 0, 0, {0x40}}},
       [](const PlayerStatistics& f) {
         // 0x3F sets all six action bits in one tic, so each kind gets one more count, with save
         // slot 4, load slot 9 and look 5. The last tic's 0x40 adds to none of them.
         EXPECT_EQ(f.actions.jumps, 2u);
         EXPECT_EQ(f.actions.saves[4], 2u);
         EXPECT_EQ(f.actions.loads[200], 1u);
         EXPECT_EQ(f.actions.loads[9], 1u);
         EXPECT_EQ(f.actions.god, 2u);
         EXPECT_EQ(f.actions.noclip, 2u);
         EXPECT_EQ(f.actions.looks, 2u);
       }},
  };
  for (const auto& c : cases) {
    // Names the case in a failure message, since all cases share the same loop and a failed EXPECT
    // lets the loop go on.
    SCOPED_TRACE(c.what);
    c.check(figures_of(c.tics));
  }
}

TEST(PlayerStatistics, WeaponBitSixIsAJoinBeforeBoom) {
  // The empty tic between the two button bytes keeps them apart, so the weapon press has ended
  // before bit 6 comes alone.
  const PlayerStatistics before_boom = figures_of({{0, 0, 0, 0x44}, {}, {0, 0, 0, 0x40}}, false);
  EXPECT_EQ(before_boom.joins, 1u);  // bit 6 with bit 2 is neither join nor part of the weapon
  EXPECT_EQ(before_boom.weapon.presses, 1u);
}

}  // namespace
}  // namespace veldrix::stats
