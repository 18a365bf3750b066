// The "playback" member of --json's object: what the engine saw when --play played the demo.
#pragma once

#include <optional>

#include "json/json_writer.hpp"
#include "stats/playback.hpp"

namespace veldrix::json {

// null without a play; else {"engine", "version", "command_line", "levels", "analysis", "note"}:
// the analysis's values that are whole numbers as numbers, the others as strings, every key as the
// engine wrote it; analysis null when the engine left none.
void write_playback(JsonWriter& json, const std::optional<stats::Playback>& playback);

}  // namespace veldrix::json
