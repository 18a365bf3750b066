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
Outcome<Md5> hash_through(platform::OpenFile& file, std::uint64_t last) {
  Md5 hash;
  std::array<std::uint8_t, hash_chunk> chunk;
  for (std::uint64_t at = 0; at <= last; at += chunk.size()) {
    const auto bytes = std::span(chunk).first(
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), last + 1 - at)));
    if (Outcome<void> read = file.read_at(at, bytes); !read) return std::move(read).failure();
    hash.update(bytes);
  }
  return hash;
}

// The marker a DSDA prefix stores, when that byte of the file is a marker, as dsda-doom takes it.
Outcome<std::optional<std::uint64_t>> stored_marker(platform::OpenFile& file,
                                                    std::uint32_t stored) {
  const Outcome<std::uint64_t> length = file.length();
  if (!length) return length.failure();
  if (stored >= *length) return std::nullopt;
  std::array<std::uint8_t, 1> byte;
  if (Outcome<void> read = file.read_at(stored, byte); !read) return std::move(read).failure();
  if (byte[0] != demo::end_marker) return std::nullopt;
  return std::uint64_t{stored};
}

}  // namespace

Outcome<DemoStatistics> read_demo_statistics(platform::OpenFile& file) {
  demo::HeaderBytes header;
  if (Outcome<void> read = file.read_at(0, header); !read) return std::move(read).failure();
  return read_demo_statistics(file, header, demo::recognise_format(header));
}

Outcome<DemoStatistics> read_demo_statistics(platform::OpenFile& file,
                                             const demo::HeaderBytes& header,
                                             const demo::HeaderFormat& format) {
  const demo::TicLayout layout = demo::tic_layout(header, format);

  // Each player's figures are made in their place in statistics.
  DemoStatistics statistics;
  statistics.players.resize(layout.players());
  std::vector<PlayerTally> tallies;
  tallies.reserve(statistics.players.size());
  std::array<std::size_t, demo::player_slots> tally_of{};
  for (std::uint8_t slot = 0; slot < demo::player_slots; ++slot) {
    if (!layout.present[slot]) continue;
    tally_of[slot] = tallies.size();
    tallies.emplace_back(statistics.players[tallies.size()], slot, layout.boom_weapons);
  }
  const Outcome<demo::TicRecordsEnd> end = demo::read_tic_records(
      file, layout,
      [&](const demo::TicRecord& record) { tallies[tally_of[record.player]].add(record); });
  if (!end) return end.failure();

  statistics.action_bytes = layout.action_bytes;
  statistics.tics = end->tics;
  statistics.marker = end->marker;
  for (PlayerTally& tally : tallies) tally.finish();
  for (const PlayerStatistics& player : statistics.players) {
    statistics.mouselook.look_actions =
        statistics.mouselook.look_actions || player.actions.looks > 0;
  }

  std::optional<std::uint64_t> marker = end->marker;
  if (format.stored_marker && marker != format.stored_marker) {
    Outcome<std::optional<std::uint64_t>> stored = stored_marker(file, *format.stored_marker);
    if (!stored) return std::move(stored).failure();
    marker = *stored;
  }
  if (!marker) return statistics;
  const Outcome<std::optional<demo::FooterLumps>> lumps = demo::read_footer_lumps(file, *marker);
  if (!lumps) return lumps.failure();
  if (!*lumps) return statistics;
  statistics.mouselook.lump = (*lumps)->mouselook;
  // The demo's bytes are hashed only when there is a signature to check them against: a second
  // read, from the page cache, costs less than hashing every demo.
  Md5 hash;
  if ((*lumps)->features) {
    Outcome<Md5> through = hash_through(file, *marker);
    if (!through) return std::move(through).failure();
    hash = *through;
  }
  statistics.signature = check_signature((*lumps)->features, hash);
  return statistics;
}

}  // namespace veldrix::stats
