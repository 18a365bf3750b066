#include "stats/demo_statistics.hpp"

#include "demo/header_format.hpp"

namespace veldrix::stats {

void StatisticsTally::begin(const demo::TicLayout& layout) {
  begun_ = true;
  // Each player's figures are made in their place in the statistics.
  statistics_.action_bytes = layout.action_bytes;
  statistics_.players.resize(layout.players());
  tallies_.reserve(statistics_.players.size());
  for (std::uint8_t slot = 0; slot < demo::player_slots; ++slot) {
    if (!layout.present[slot]) continue;
    tallies_.emplace_back(statistics_.players[tallies_.size()], slot, layout.boom_weapons);
  }
}

void StatisticsTally::tics(const demo::TicBatch& batch) {
  // Each tic's records come in the order of the present slots, as the tallies do.
  for (std::size_t i = 0; i < tallies_.size(); ++i) tallies_[i].add_tics(batch, i);
}

DemoStatistics StatisticsTally::finish(const demo::DemoContents& contents) {
  // A file whose records were never reached (it ends inside its header) has its players all
  // the same, with nothing tallied.
  if (!begun_) begin(demo::tic_layout(contents.header, contents.format));
  for (PlayerTally& tally : tallies_) tally.finish();
  DemoStatistics statistics = std::move(statistics_);
  statistics.tics = contents.records.tics;
  statistics.marker = contents.records.marker;
  for (const PlayerStatistics& player : statistics.players) {
    statistics.mouselook.look_actions =
        statistics.mouselook.look_actions || player.actions.looks > 0;
  }
  if (const std::optional<demo::DemoFooter>& footer = contents.footer) {
    statistics.mouselook.lump = footer->mouselook;
    statistics.signature = check_signature(footer->features, contents.hash.value_or(Md5()));
  }
  return statistics;
}

Outcome<DemoReading> read_with_statistics(platform::OpenFile& file) {
  StatisticsTally tally;
  Outcome<demo::DemoContents> contents = demo::read_demo_contents(file, &tally);
  if (!contents) return std::move(contents).failure();
  DemoStatistics statistics = tally.finish(*contents);
  return DemoReading{std::move(*contents), std::move(statistics)};
}

Outcome<DemoStatistics> read_demo_statistics(platform::OpenFile& file) {
  Outcome<DemoReading> reading = read_with_statistics(file);
  if (!reading) return std::move(reading).failure();
  return std::move(reading->statistics);
}

}  // namespace veldrix::stats
