// What --json prints of one demo file: a JSON object on one line (JSON Lines), whose shape
// docs/veldrix-demo.schema.json describes; for a file that could not be read, the reason.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "demo/demo_header.hpp"
#include "demo/header_reading.hpp"
#include "stats/demo_statistics.hpp"
#include "stats/playback.hpp"

namespace veldrix::json {

// The object of a demo read whole: file is the path as opened, member the demo's path inside it
// when file is a zip archive (null otherwise), contents what the header reading read of it,
// header the report's reading of them, statistics its input, playback what the engine saw of it
// (none without --play). Ends in a line feed.
std::string demo_line(std::string_view file, std::optional<std::string_view> member,
                      const demo::DemoContents& contents, const demo::DemoHeader& header,
                      const stats::DemoStatistics& statistics,
                      const std::optional<stats::Playback>& playback = std::nullopt);

// {"file": file, "member": member or null, "error": reason}, ending in a line feed.
std::string failure_line(std::string_view file, std::optional<std::string_view> member,
                         std::string_view reason);

}  // namespace veldrix::json
