// What the fault tests share: the output a failing run must give, and a folder's contents to
// compare before and after a run.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace veldrix::testing {

// The usage screen, as the binary shows it for "/?".
const std::string& usage_screen();

// The trap line naming the file, an empty line and the usage screen.
std::string trap_output(std::string_view file_name);

// Each entry of a folder with its bytes, or for a symbolic link its target.
using FolderContents = std::map<std::string, std::string>;
FolderContents folder_contents(const std::filesystem::path& folder);

// A header of 13 bytes: version, skill, episode, map, deathmatch, respawn, fast, no monsters,
// console player, four player-present bytes.
std::string header_text(std::initializer_list<int> bytes);

}  // namespace veldrix::testing
