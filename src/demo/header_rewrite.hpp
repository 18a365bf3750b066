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

struct RewriteResult {
  std::int16_t old_mission = 0;  // the map byte before the rewrite
};

// Writes the new map byte (-WARP) and the next viewing player (-VIEW) into the header, every
// other byte of the file as it was. Raises RunFailure, before anything is written, for a level
// that is no map byte, a header with no player present or a later engine's header.
RewriteResult rewrite_demo_header(platform::FileAccess& files, const platform::FileName& file_name,
                                  const RewriteRequest& request);

}  // namespace veldrix::demo
