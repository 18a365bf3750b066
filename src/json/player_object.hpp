// One player's input statistics as --json shows them: the figures of --stats, each count as a
// number and each table as an object from the value counted (as a string) to its count.
#pragma once

#include "json/json_writer.hpp"
#include "stats/player_statistics.hpp"

namespace veldrix::json {

// Writes the player's object. action_bytes: the records carry DSDA actions, which get an object
// of their own (else null).
void write_player(JsonWriter& json, const stats::PlayerStatistics& player, bool action_bytes);

}  // namespace veldrix::json
