#include "stats/demo_statistics.hpp"

#include <algorithm>
#include <array>

#include "demo/demo_footer.hpp"
#include "demo/footer_lumps.hpp"
#include "demo/header_format.hpp"
#include "demo/tic_records.hpp"

namespace veldrix::stats {

namespace {

constexpr std::size_t hash_chunk = 64 * 1024;

// The hash of the file's bytes from its start through last.
Md5 hash_through(platform::OpenFile& file, std::uint64_t last) {
  Md5 hash;
  std::array<std::uint8_t, hash_chunk> chunk;
  for (std::uint64_t at = 0; at <= last; at += chunk.size()) {
    const auto bytes = std::span(chunk).first(
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), last + 1 - at)));
    file.read_at(at, bytes);
    hash.update(bytes);
  }
  return hash;
}

}  // namespace

DemoStatistics read_demo_statistics(platform::OpenFile& file) {
  demo::HeaderBytes header{};
  file.read_at(0, header);
  const demo::HeaderFormat format = demo::recognise_format(header);
  const demo::TicLayout layout = demo::tic_layout(header, format);

  std::vector<PlayerTally> tallies;
  std::array<std::size_t, demo::player_slots> tally_of{};
  for (std::uint8_t slot = 0; slot < demo::player_slots; ++slot) {
    if (!layout.present[slot]) continue;
    tally_of[slot] = tallies.size();
    tallies.emplace_back(slot, layout.boom_weapons);
  }
  const demo::TicRecordsEnd end = demo::read_tic_records(
      file, layout,
      [&](const demo::TicRecord& record) { tallies[tally_of[record.player]].add(record); });

  DemoStatistics statistics;
  statistics.action_bytes = layout.action_bytes;
  statistics.tics = end.tics;
  statistics.marker = end.marker;
  for (PlayerTally& tally : tallies) {
    statistics.players.push_back(tally.finish());
    statistics.mouselook.look_actions =
        statistics.mouselook.look_actions || statistics.players.back().actions.looks > 0;
  }

  // dsda-doom takes the marker a DSDA prefix stores, when that byte is a marker.
  std::optional<std::uint64_t> marker = end.marker;
  if (format.stored_marker && marker != format.stored_marker) {
    std::array<std::uint8_t, 1> byte{};
    marker.reset();
    if (*format.stored_marker < file.length()) {
      file.read_at(*format.stored_marker, byte);
      if (byte[0] == demo::end_marker) marker = *format.stored_marker;
    }
  }
  if (!marker) return statistics;
  const std::optional<demo::FooterLumps> lumps = demo::read_footer_lumps(file, *marker);
  if (!lumps) return statistics;
  statistics.mouselook.lump = lumps->mouselook;
  // The demo's bytes are hashed only when there is a signature to check them against: a second
  // read, from the page cache, costs less than hashing every demo.
  statistics.signature =
      check_signature(lumps->features, lumps->features ? hash_through(file, *marker) : Md5{});
  return statistics;
}

}  // namespace veldrix::stats
