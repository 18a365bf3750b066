#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console_writer.hpp"
#include "demo/demo_header.hpp"
#include "demo/header_rewrite.hpp"

namespace veldrix::console {

// The game mode from the deathmatch byte, where the format stores one; a game without deathmatch
// is named only when two or more play it.
std::optional<std::string> game_mode_name(std::optional<std::int16_t> deathmatch,
                                          std::int64_t players);
// Minutes (rounded down) and two-digit seconds: " 2:05" for 125 seconds.
std::string duration_text(std::int64_t seconds);

// What the report shows besides the header: the name as given, and whether the map and the
// viewing player are shown with their old values.
struct ReportRequest {
  std::string_view file_name;
  bool show_old_map = false;
  bool show_old_viewer = false;
};

// The eleven report lines, and the lines that only some demos have.
void print_report(ConsoleWriter& console, const ReportRequest& request,
                  const demo::DemoHeader& header, const demo::RewriteResult& rewrite);

}  // namespace veldrix::console
