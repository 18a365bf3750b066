#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_writer.hpp"
#include "demo/demo_header.hpp"
#include "demo/header_rewrite.hpp"

namespace veldrix::console {

std::string_view game_name(const demo::DemoHeader& header);
std::string_view skill_name(std::int64_t skill_number);
std::string_view player_colour(std::int64_t player);

// Minutes (rounded down) and two-digit seconds: " 2:05" for 125 seconds.
std::string duration_text(std::int64_t seconds);

// What the report shows besides the header: the name as given, and whether the map and the
// viewing player are shown with their old values.
struct ReportRequest {
  std::string_view file_name;
  bool show_old_map = false;
  bool show_old_viewer = false;
};

// The eleven report lines.
void print_report(ConsoleWriter& console, const ReportRequest& request,
                  const demo::DemoHeader& header, const demo::RewriteResult& rewrite);

}  // namespace veldrix::console
