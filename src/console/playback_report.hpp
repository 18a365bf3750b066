// The Playback block printed after a demo's statistics with --play: what the engine saw, each line
// a label of 12 characters, ":" and the value, like the report's.
//
//   Playback    : dsda-doom 0.25.6
//   Command     : /usr/games/dsda-doom -iwad /usr/share/games/doom/freedoom2.wad -fastdemo ...
//   Levels      : 1
//               : MAP01 - 0:27.46 (0:27)  K: 27/27  I: 9/9  S: 4/4
//   Analysis    : 20
//               : skill 4
//
// The levels are levelstat.txt's lines as the engine wrote them, the analysis analysis.txt's;
// a demo that was not played has its note alone: "playback: missing WAD doom2.wad".
#pragma once

#include "console/console_writer.hpp"
#include "stats/playback.hpp"

namespace veldrix::console {

void print_playback(ConsoleWriter& console, const stats::Playback& playback);

}  // namespace veldrix::console
