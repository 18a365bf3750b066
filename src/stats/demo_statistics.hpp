// What a whole demo's input shows: every present player's figures, whether the player looked up
// or down, and dsda-doom's signature. One pass over the records, and one more over the bytes of a
// demo with a signature to check; memory the same whatever its length.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/outcome.hpp"
#include "demo/header_format.hpp"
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

// Reads the header, every record and the footer right after the marker (with a DSDA prefix, the
// marker it stores, as dsda-doom does). A file no family claims is read as a 13-byte header with
// 4-byte records; one with no player present gives no player. Fails with read_failed or
// length_failed.
Outcome<DemoStatistics> read_demo_statistics(platform::OpenFile& file);
// The same from the header already read from the file's start, in the format recognised of it.
Outcome<DemoStatistics> read_demo_statistics(platform::OpenFile& file,
                                             const demo::HeaderBytes& header,
                                             const demo::HeaderFormat& format);

}  // namespace veldrix::stats
