// A folder's walk collected: what FileAccess::walk_folder found, in its order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file_access.hpp"

namespace veldrix::testing {

// Each file's path, and each folder that could not be listed as "path: reason"; nothing when
// path names no folder.
inline std::optional<std::vector<std::string>> walk_listing(platform::FileAccess& files,
                                                            const std::string& path) {
  std::vector<std::string> found;
  const platform::WalkEnd end = files.walk_folder(path, [&](platform::FoundEntry& entry) {
    found.push_back(entry.listing_failure() ? entry.path() + ": " + entry.listing_failure()->reason
                                            : entry.path());
    return true;
  });
  if (end == platform::WalkEnd::no_folder) return std::nullopt;
  return found;
}

}  // namespace veldrix::testing
