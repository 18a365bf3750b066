// What a whole demo's input shows: every present player's figures, whether the player looked up
// or down, and dsda-doom's signature. The figures are tallied as the demo's one reading hands on
// each tic; memory the same whatever its length.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/outcome.hpp"
#include "demo/header_reading.hpp"
#include "demo/tic_records.hpp"
#include "platform/open_file.hpp"
#include "stats/dsda_signature.hpp"
#include "stats/player_statistics.hpp"

namespace veldrix::stats {

// Mouselook data: PrBoom+'s MLOOK footer lump, or DSDA look actions of any player.
struct Mouselook {
  bool lump = false;
  bool look_actions = false;
};

struct DemoStatistics {
  std::vector<PlayerStatistics> players;  // the present players, in slot order
  bool action_bytes = false;              // a DSDA prefix: the records carry actions
  std::uint64_t tics = 0;                 // the whole tics read
  std::optional<std::uint64_t> marker;    // the end marker the records end at
  Mouselook mouselook;
  DsdaSignature signature;
};

// Tallies each present player's records as the reading hands them on. Made before the reading,
// from the header it will read; finish() then gives the figures.
class StatisticsTally final : public demo::TicSink {
 public:
  StatisticsTally() = default;
  StatisticsTally(const StatisticsTally&) = delete;
  StatisticsTally& operator=(const StatisticsTally&) = delete;

  void begin(const demo::TicLayout& layout) override;
  void tics(const demo::TicBatch& batch) override;

  // The figures of the demo that contents were read from, with this tally as their sink.
  DemoStatistics finish(const demo::DemoContents& contents);

 private:
  DemoStatistics statistics_;
  std::vector<PlayerTally> tallies_;  // the present slots', in slot order
  bool begun_ = false;
};

// Reads the demo once with a tally, then gives both. Fails as the reading does.
struct DemoReading {
  demo::DemoContents contents;
  DemoStatistics statistics;
};
Outcome<DemoReading> read_with_statistics(platform::OpenFile& file);

// The statistics alone.
Outcome<DemoStatistics> read_demo_statistics(platform::OpenFile& file);

}  // namespace veldrix::stats
