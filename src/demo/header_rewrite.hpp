#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/outcome.hpp"
#include "demo/demo_header.hpp"
#include "platform/open_file.hpp"

namespace veldrix::demo {

// What the command line asks of the header: a new map (-WARP), the next viewing player (-VIEW).
struct RewriteRequest {
  std::optional<std::int16_t> new_map;
  bool move_viewer = false;
};

// The header's values as they stood before the rewrite, for the report to show beside the new.
struct RewriteResult {
  std::int16_t old_mission = 0;  // the map byte
  std::int16_t old_viewer = 0;   // the viewing player's byte (0-based)
};

// A rewrite's result with the report of the demo as it now stands, made from the bytes read and
// written under the lock.
struct RewriteOutcome {
  RewriteResult before;
  DemoHeader header;
  bool written = false;  // whether any byte changed, and so was written
};

// Writes the new map (-WARP) and the next present player as the viewer (-VIEW) into the header,
// in the places of its own format, the file taking its exclusive lock first; only the bytes that
// change are written, in one read-modify-write. Refuses before anything is written, in this
// order: a file that is no demo; a level that is no map (0, negative or above 255); a file that
// ends inside its header; a header with no player present; a header no format claims; a map past 9
// on a demo of Doom; and -VIEW on a header that stores no viewer. Fails too when the file cannot be
// locked, read or written.
Outcome<RewriteOutcome> rewrite_demo_header(platform::OpenFile& file,
                                            const RewriteRequest& request);

}  // namespace veldrix::demo
