// What the fault tests share: a folder's contents to compare before and after a run.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace veldrix::testing {

// Each entry of a folder with its bytes, or for a symbolic link its target.
using FolderContents = std::map<std::string, std::string>;
FolderContents folder_contents(const std::filesystem::path& folder);

}  // namespace veldrix::testing
