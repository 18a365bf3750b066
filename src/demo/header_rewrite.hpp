#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_access.hpp"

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

// Writes the new map (-WARP) and the next present player as the viewer (-VIEW) into the header,
// in the places of its own format; only the bytes that change are written, in one read-modify-
// write of the file opened once. Raises RunFailure, before anything is written, for a level that
// is no map (0, negative or above 255), a header with no player present, a header no format
// claims from version 200 on, and -VIEW on a header that stores no viewer.
RewriteResult rewrite_demo_header(platform::FileAccess& files, const platform::FileName& file_name,
                                  const RewriteRequest& request);

}  // namespace veldrix::demo
