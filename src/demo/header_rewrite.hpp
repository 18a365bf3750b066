#pragma once

#include <cstdint>

#include "app/command_line.hpp"
#include "platform/file_access.hpp"

namespace veldrix::demo {

struct RewriteResult {
  std::int16_t old_mission = 0;  // the map byte before the rewrite
};

// Writes the new map byte (-WARP) and the next viewing player (-VIEW) into the header, every
// other byte of the file as it was. Raises RunFailure, before anything is written, for a level
// that is no map byte, a header with no player present or a later engine's header.
RewriteResult rewrite_demo_header(platform::FileAccess& files, const app::RunOptions& options);

}  // namespace veldrix::demo
