/*
 * Prints statistics filled in by hand and compares the report with the expected text, so no demo
 * is read. The tests build a DemoStatistics, and printed() runs it through print_statistics and a
 * ConsoleWriter into a string. The first test fixes a whole report, for one player with something
 * in each table and one left almost at the defaults. The others take the demo's own lines alone,
 * then the rounding of fractions and a very long text. Expected texts are written with plain line
 * feeds and pass through crlf, because the writer's lines end in a carriage return and a line
 * feed.
 */
#include "console/stats_report.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/expected_output.hpp"
#include "support/string_sink.hpp"

namespace veldrix::console {
namespace {

std::string printed(const stats::DemoStatistics& statistics) {
  testing::StringSink sink;
  {
    // The inner scope destroys the writer before sink.text is read, so whatever it may still hold
    // has been handed on by then. Returning from inside the scope could lose the end of the
    // report.
    ConsoleWriter writer(Destination::stream, 80, sink);
    print_statistics(writer, statistics);
  }
  return sink.text;
}

// A player who ran and turned, with something in every table.
stats::PlayerStatistics busy_player() {
  stats::PlayerStatistics p;
  // Counted from zero, while the report counts from one: 1 prints as player 2, and the 3 given to
  // the other player below prints as player 4.
  p.player = 1;
  p.tics = 420;
  // The divisor of the three SR percentages, which drop their fraction: 41 of 400 is 10.25 and
  // prints 10%, 3 is 0.75 and prints 0%, 339 is 84.75 and prints 84%. Rounding to the nearest
  // would print 1% and 85%, and dividing by the 420 tics would print 80% for SR50.
  p.moving_tics = 400;
  p.sr40 = 41;
  p.sr45 = 3;
  p.sr50 = 339;
  // The index is the amount and the value the number of tics it was seen. The report's heading is
  // the sum of the counts, 30 + 370 = 400 here and 41 + 339 = 380 for strafe, and amounts with a
  // zero count get no row.
  p.run[25] = 30, p.run[50] = 370;
  p.strafe[40] = 41, p.strafe[50] = 339;
  // The four turns add up to 3 * 2 + 10 + 128 = 144, so the mean is 36. The squared distances from
  // it add up to 11318, and the deviation divides by one less than the number of turns: the root
  // of 11318 / 3 is 61.42, where dividing by 4 would give 53.19.
  p.turn[3] = 2, p.turn[10] = 1, p.turn[128] = 1;  // Python: mean 36.00, stdev 61.42
  p.turbo = false;
  // Has to be set, because a default PlayerStatistics counts as a stroller: the second player's
  // block says Yes.
  p.stroller = false;
  p.sr50_on_turns = 2;
  // Presses come first, then the one-tic ones. The unequal pairs here and in fire would show the
  // two swapped; the equal pair in weapon would not.
  p.use = {3, 1};
  p.fire = {20, 5};
  p.weapon = {2, 2};
  p.one_tic_turns[10] = 1;
  p.sudden_turn_starts[128] = 1;
  // A count above one under a single index shows that the heading adds up the counts (2) and does
  // not count the rows (1).
  p.sudden_turn_ends[12] = 2;
  p.bad_straferun[45] = 2;
  // Two decimals are kept even when the last is a zero: this rounds up and prints as 0.10.
  p.bad_straferun_cost = 0.0974;
  p.pauses = 1;
  // The index is the slot and the value the number of saves to it, printed as "slot 3 x 2".
  p.saves[3] = 2;
  p.loads = 1;
  p.restarts = 1;
  p.joins = 1;
  p.actions.jumps = 4;
  // Takes the slot, not a count: one call prints as "slot 200 x 1". These saves have their own
  // DSDA lines and are not added to the Saves line above them.
  p.actions.saves.add(200);
  p.actions.looks = 7;
  return p;
}

TEST(StatsReport, TheDemosLinesThenABlockForEachPlayer) {
  stats::DemoStatistics statistics;
  // With this set both blocks carry the DSDA lines, including the second player's, whose counts
  // are all zero.
  statistics.action_bytes = true;
  // An invalid verdict does not hide the features; they are still listed.
  statistics.signature = {"Crosshair", stats::SignatureVerdict::invalid};
  statistics.mouselook.look_actions = true;
  // The default player has no moving tics and no turns, so the percentages, the mean and the
  // deviation have nothing to divide by and print "none". Plain counts and the cost print zero,
  // and an empty table keeps its heading without rows.
  statistics.players = {busy_player(), stats::PlayerStatistics{}};
  statistics.players[1].player = 3;
  statistics.players[1].tics = 10;
  EXPECT_EQ(printed(statistics), testing::crlf("Signature   : invalid\n"
                                               "Features    : Crosshair\n"
                                               "Mouselook   : Yes (look actions)\n"
                                               "\n"
                                               "Player      : 2 - Indigo\n"
                                               "Tics        : 420\n"
                                               "Moving tics : 400\n"
                                               "SR40        : 10%\n"
                                               "SR45        : 0%\n"
                                               "SR50        : 84%\n"
                                               "Turbo       : No\n"
                                               "Stroller    : No\n"
                                               "SR50 turns  : 2\n"
                                               "Use         : 3 presses, 1 one-tic\n"
                                               "Fire        : 20 presses, 5 one-tic\n"
                                               "Weapon      : 2 presses, 2 one-tic\n"
                                               "Turn average: 36.00\n"
                                               "Turn std dev: 61.42\n"
                                               "One-tic turn: 1\n"
                                               "            :  10 x 1\n"
                                               "Sudden start: 1\n"
                                               "            : 128 x 1\n"
                                               "Sudden end  : 2\n"
                                               "            :  12 x 2\n"
                                               "Bad SR      : 2\n"
                                               "            :  45 x 2\n"
                                               "Bad SR cost : 0.10\n"
                                               "Pauses      : 1\n"
                                               "Saves       : 2\n"
                                               "            : slot 3 x 2\n"
                                               "Loads       : 1\n"
                                               "Restarts    : 1\n"
                                               "Joins       : 1\n"
                                               "DSDA jumps  : 4\n"
                                               "DSDA saves  : 1\n"
                                               "            : slot 200 x 1\n"
                                               "DSDA loads  : 0\n"
                                               "DSDA god    : 0\n"
                                               "DSDA noclip : 0\n"
                                               "DSDA looks  : 7\n"
                                               "Run         : 400\n"
                                               "            :  25 x 30\n"
                                               "            :  50 x 370\n"
                                               "Strafe      : 380\n"
                                               "            :  40 x 41\n"
                                               "            :  50 x 339\n"
                                               "Turn        : 4\n"
                                               "            :   3 x 2\n"
                                               "            :  10 x 1\n"
                                               "            : 128 x 1\n"
                                               "\n"
                                               "Player      : 4 - Red\n"
                                               "Tics        : 10\n"
                                               "Moving tics : 0\n"
                                               "SR40        : none\n"
                                               "SR45        : none\n"
                                               "SR50        : none\n"
                                               "Turbo       : No\n"
                                               "Stroller    : Yes\n"
                                               "SR50 turns  : 0\n"
                                               "Use         : 0 presses, 0 one-tic\n"
                                               "Fire        : 0 presses, 0 one-tic\n"
                                               "Weapon      : 0 presses, 0 one-tic\n"
                                               "Turn average: none\n"
                                               "Turn std dev: none\n"
                                               "One-tic turn: 0\n"
                                               "Sudden start: 0\n"
                                               "Sudden end  : 0\n"
                                               "Bad SR      : 0\n"
                                               "Bad SR cost : 0.00\n"
                                               "Pauses      : 0\n"
                                               "Saves       : 0\n"
                                               "Loads       : 0\n"
                                               "Restarts    : 0\n"
                                               "Joins       : 0\n"
                                               "DSDA jumps  : 0\n"
                                               "DSDA saves  : 0\n"
                                               "DSDA loads  : 0\n"
                                               "DSDA god    : 0\n"
                                               "DSDA noclip : 0\n"
                                               "DSDA looks  : 0\n"
                                               "Run         : 0\n"
                                               "Strafe      : 0\n"
                                               "Turn        : 0\n"));
}

TEST(StatsReport, TheDemosLinesSayWhatIsThereAndWhatIsNot) {
  // A default signature prints "none" and no Features line, while a verdict with an empty feature
  // text prints "Features    : none", so the two cases stay distinct. The control byte after Join
  // does not reach the output. The mouselook pair is the lump first, then the look actions.
  const struct {
    stats::DsdaSignature signature;
    stats::Mouselook mouselook;
    const char* lines;
  } cases[] = {
      {{}, {}, "Signature   : none\nMouselook   : No\n"},
      {{"", stats::SignatureVerdict::valid},
       {true, false},
       "Signature   : valid\nFeatures    : none\nMouselook   : Yes (MLOOK lump)\n"},
      {{"Join\x01", stats::SignatureVerdict::valid},
       {true, true},
       "Signature   : valid\nFeatures    : Join\nMouselook   : Yes (MLOOK lump, look actions)\n"},
  };
  for (const auto& c : cases) {
    // No players are added, so the demo's lines are the whole output; the comparison also shows
    // that no blank line follows them.
    stats::DemoStatistics statistics;
    statistics.signature = c.signature;
    statistics.mouselook = c.mouselook;
    EXPECT_EQ(printed(statistics), testing::crlf(c.lines));
  }
}

// A fraction shows the nearest two decimals (an exact half to the even one), and one that rounds
// to zero shows no minus sign; a text longer than any line of figures is printed whole.
TEST(StatsReport, FractionsAndLongTextsShowWhole) {
  // -0.004 and -0.006 lie on either side of half a hundredth. 0.125 and 0.375 are exact in binary,
  // so both are true halves: rounding half up would print 0.13 for the first, and cutting off
  // would print 0.37 for the second. The last value fits a signed 64-bit integer but a hundred
  // times it does not, so counting in whole hundredths of that type would overflow.
  const struct {
    double cost;
    const char* line;
  } costs[] = {
      {-0.004, "Bad SR cost : 0.00"},
      {-0.006, "Bad SR cost : -0.01"},
      {0.125, "Bad SR cost : 0.12"},
      {0.375, "Bad SR cost : 0.38"},
      {12345.678, "Bad SR cost : 12345.68"},
      // Below the least a demo of 2^64 bytes can reach: 0.89 less a record.
      {-3.2e18, "Bad SR cost : -3200000000000000000.00"},
  };
  for (const auto& c : costs) {
    SCOPED_TRACE(c.line);
    stats::DemoStatistics statistics;
    // The cost line belongs to a player's block, so one default player is needed to get it
    // printed.
    statistics.players.resize(1);
    statistics.players[0].bad_straferun_cost = c.cost;
    // The label before the figure and the line end after it pin both ends, so "-0.00" or a third
    // decimal would not match.
    EXPECT_NE(printed(statistics).find(testing::crlf(std::string(c.line) + "\n")),
              std::string::npos);
  }

  stats::DemoStatistics statistics;
  const std::string names(150, 'N');
  statistics.signature = {names, stats::SignatureVerdict::invalid};
  std::string shown = printed(statistics);
  // Line ends are removed first, so the check holds whether or not the writer breaks the name over
  // several lines. A lost character, or one put in at a break, would still spoil the run of 150.
  std::erase_if(shown, [](char c) { return c == '\r' || c == '\n'; });
  EXPECT_NE(shown.find(names), std::string::npos);
}

}  // namespace
}  // namespace veldrix::console
