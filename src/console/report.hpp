#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/command_line.hpp"
#include "console/console_writer.hpp"
#include "demo/demo_header.hpp"
#include "demo/header_rewrite.hpp"

namespace veldrix::console {

std::string_view game_name(const demo::DemoHeader& header);
std::string_view skill_name(std::int64_t skill_number);
std::string_view player_colour(std::int64_t player);

// Minutes (rounded down) and two-digit seconds: " 2:05" for 125 seconds.
std::string duration_text(std::int64_t seconds);

// The eleven report lines.
void print_report(ConsoleWriter& console, const app::RunOptions& options,
                  const demo::DemoHeader& header, const demo::RewriteResult& rewrite);

}  // namespace veldrix::console
