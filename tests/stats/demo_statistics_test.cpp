#include "stats/demo_statistics.hpp"

#include <gtest/gtest.h>

#include "support/footer_builder.hpp"
#include "support/memory_files.hpp"
#include "support/outcomes.hpp"
#include "support/tic_builder.hpp"

namespace veldrix::stats {
namespace {

using namespace testing;  // the builders

// The statistics of the demo; a read that takes in the byte at unreadable fails.
Outcome<DemoStatistics> read_statistics(const Bytes& demo,
                                        std::optional<std::uint64_t> unreadable = {}) {
  MemoryFiles files;
  files.files["D.LMP"] = demo;
  if (unreadable) files.unreadable_byte["D.LMP"] = *unreadable;
  const std::unique_ptr<platform::OpenFile> file =
      value_of(files.open_file("D.LMP", platform::OpenMode::read_only));
  return read_demo_statistics(*file);
}

DemoStatistics statistics_of(const Bytes& demo) {
  return value_of(read_statistics(demo));
}

// dsda-doom's footer for the demo bytes given (through the marker): its FEATURES lump signs them.
std::string signed_footer(const Bytes& demo, const std::string& names) {
  Md5 hash;
  hash.update(demo);
  hash.update(Bytes(8, 0));
  const std::string features =
      names + "\n0x0000000000000000-" + hex_text(hash.finish()) + std::string(4, '\0');
  return pwad_footer(
      {{"FEATURES", features}, {"PORTNAME", "dsda-doom 0.25.6"}, {"CMDLINE", "-iwad x "}}, "\n\n",
      "\n");
}

TEST(DemoStatistics, EachPresentPlayerHasFiguresOfItsOwn) {
  Bytes demo = classic_header(109, {1, 0, 1, 0});
  for (int tic = 0; tic < 20; ++tic) {
    demo += short_record(50, tic % 2 == 0 ? 50 : -50, 0, tic == 5 ? 0x01 : 0);  // SR50, one shot
    demo += short_record(tic < 10 ? 25 : 0, 0, tic % 3 == 0 ? 12 : 0);          // a stroller
  }
  demo += end_marker_byte;
  const DemoStatistics statistics = statistics_of(demo);
  EXPECT_EQ(statistics.tics, 20u);
  EXPECT_EQ(statistics.marker, demo.size() - 1);
  ASSERT_EQ(statistics.players.size(), 2u);
  const PlayerStatistics& runner = statistics.players[0];
  const PlayerStatistics& stroller = statistics.players[1];
  EXPECT_EQ(runner.player, 0);
  EXPECT_EQ(stroller.player, 2);
  EXPECT_EQ(runner.tics, 20u);
  EXPECT_EQ(stroller.tics, 20u);
  EXPECT_EQ(runner.sr50, 20u);
  EXPECT_EQ(runner.fire.one_tic, 1u);
  EXPECT_FALSE(runner.stroller);
  EXPECT_TRUE(stroller.stroller);
  EXPECT_EQ(stroller.moving_tics, 10u);
  EXPECT_EQ(total(stroller.turn), 7u);
  EXPECT_EQ(total(runner.turn), 0u);
  EXPECT_FALSE(statistics.action_bytes);
  EXPECT_EQ(statistics.signature.verdict, SignatureVerdict::none);
}

TEST(DemoStatistics, MouselookComesFromAnMlookLumpOrLookActions) {
  const Bytes plain = joined({classic_header(109), short_record(25, 0, 0), end_marker_byte});
  const std::string prboom_plus = pwad_footer(
      {{"VERSION", "2"}, {"MLOOK", std::string(2, '\x10')}, {"PORTNAME", "PrBoom-Plus 2.6.66"}},
      "\n\n", "\n");
  EXPECT_FALSE(statistics_of(plain).mouselook.lump);
  EXPECT_TRUE(statistics_of(joined({plain, bytes_of(prboom_plus)})).mouselook.lump);

  Bytes dsda = dsda_prefixed(classic_header(111));
  dsda += joined({long_record(0, 0, 0), {0x00}, long_record(0, 0, 0), {0x20, 0x00, 0x02}});
  set_dsda_end(dsda, static_cast<std::uint32_t>(dsda.size()), 2);
  dsda += end_marker_byte;
  const DemoStatistics looked = statistics_of(dsda);
  EXPECT_TRUE(looked.action_bytes);
  EXPECT_TRUE(looked.mouselook.look_actions);
  EXPECT_FALSE(looked.mouselook.lump);
  EXPECT_EQ(looked.players[0].actions.looks, 1u);
}

TEST(DemoStatistics, TheSignatureCoversTheFileFromItsStartThroughTheMarker) {
  Bytes demo = dsda_prefixed(boom_header(202));
  demo += joined({short_record(50, 40, 0), {0x00}});
  set_dsda_end(demo, static_cast<std::uint32_t>(demo.size()), 1);
  demo += end_marker_byte;
  const Bytes signed_demo = joined({demo, bytes_of(signed_footer(demo, "Tachyeres pteneres"))});
  const DemoStatistics valid = statistics_of(signed_demo);
  EXPECT_EQ(valid.signature.verdict, SignatureVerdict::valid);
  EXPECT_EQ(valid.signature.features, "");

  Bytes patched = signed_demo;
  patched[17 + 10] += 1;  // the inner header's map byte
  EXPECT_EQ(statistics_of(patched).signature.verdict, SignatureVerdict::invalid);

  // A footer is looked for only right after the marker.
  Bytes moved = joined({demo, {0}, bytes_of(signed_footer(demo, "Tachyeres pteneres"))});
  EXPECT_EQ(statistics_of(moved).signature.verdict, SignatureVerdict::none);
}

TEST(DemoStatistics, AfterADsdaPrefixTheStoredMarkerIsTheOneSigned) {
  // The records end at a marker before the one the prefix stores: the signature and the footer
  // go by the stored one, as dsda-doom's do.
  Bytes demo = dsda_prefixed(boom_header(202));
  demo += joined({short_record(50, 40, 0), {0x00}, end_marker_byte, {1, 2, 3}});
  set_dsda_end(demo, static_cast<std::uint32_t>(demo.size()), 1);
  demo += end_marker_byte;
  const DemoStatistics statistics =
      statistics_of(joined({demo, bytes_of(signed_footer(demo, "Crosshair"))}));
  EXPECT_EQ(statistics.marker, demo.size() - 1);
  EXPECT_EQ(statistics.signature.verdict, SignatureVerdict::valid);
  EXPECT_EQ(statistics.signature.features, "Crosshair");
  // A stored marker that is no marker byte: no footer, no verdict.
  Bytes off = demo;
  set_dsda_end(off, static_cast<std::uint32_t>(off.size() - 2), 1);
  EXPECT_EQ(
      statistics_of(joined({off, bytes_of(signed_footer(off, "Crosshair"))})).signature.verdict,
      SignatureVerdict::none);
}

// Wherever a read fails, in the header, the records or the footer, the statistics give its
// failure back.
TEST(DemoStatistics, AReadThatFailsAnywhereComesBack) {
  Bytes demo = classic_header(109);
  for (int tic = 0; tic < 200; ++tic) demo += short_record(50, 40, 0);
  demo += end_marker_byte;
  // The lumps stand past what the records' reads take in: only the footer's own reads get there.
  const std::string footer =
      pwad_footer({{"FEATURES", "Crosshair\n0x00-" + std::string(32, '0')}, {"MLOOK", "1"}},
                  std::string(70000, '\n'));
  const Bytes whole = joined({demo, bytes_of(footer)});
  ASSERT_TRUE(statistics_of(whole).mouselook.lump);
  for (const std::uint64_t unreadable : {std::uint64_t{0}, std::uint64_t{400}, whole.size() - 1}) {
    const Outcome<DemoStatistics> read = read_statistics(whole, unreadable);
    ASSERT_FALSE(read) << unreadable;
    EXPECT_EQ(read.failure().kind, FailureKind::read_failed) << unreadable;
    EXPECT_EQ(read.failure().reason, "Input/output error") << unreadable;
  }
}

TEST(DemoStatistics, AHeaderWithNoPlayerPresentGivesNoPlayer) {
  const DemoStatistics statistics =
      statistics_of(joined({classic_header(109, {0, 0, 0, 0}), Bytes(40, 1), end_marker_byte}));
  EXPECT_TRUE(statistics.players.empty());
  EXPECT_EQ(statistics.tics, 0u);
}

}  // namespace
}  // namespace veldrix::stats
