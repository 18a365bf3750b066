// What the tool prints, as its users see it, for tests at every level.
#pragma once

#include <string>

#include "common/version.hpp"

namespace veldrix::testing {

// Lines written with "\n" ends, as the tool writes them on the stream: "\r\n".
inline std::string crlf(const std::string& lines) {
  std::string out;
  for (const char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// What --version prints and the credit line, with the version of this build (project() in
// CMakeLists.txt), which no test repeats.
inline const std::string printed_version = "VELDRIX v" + std::string(version_number);
inline const std::string printed_credit = printed_version + ", by the VELDRIX developers";

inline const std::string usage_screen = crlf(
    "Syntax: VELDRIX [FILENAME] [Options]\n"
    "You do not need to add the extenstion .LMP\n"
    "\n"
    "Available Options are:\n"
    "-WARP [Level #] - Changes the Level number in the LMP\n"
    "-VIEW           - Changes the player from which the LMP is viewed\n"
    "\n"
    "Or, before the names of any number of LMPs and folders of them:\n"
    "--stats         - Reports on each LMP and what its players' input shows\n"
    "--tics          - Lists every tic of each LMP, one line a player\n"
    "--json          - Describes each LMP as a JSON object, one line each\n"
    "--jobs N        - Reads N LMPs at once (all the cores, if not given)\n"
    "--play          - Plays each LMP in dsda-doom and tells what it saw\n"
    "\n"
    "Read the text file for more information.\n"
    " == \n" +
    printed_credit + "\n");

inline const std::string trailer =
    crlf(" == \n" + printed_credit + "\nUse /? for a list of Command-Line options\n");

inline std::string trap_for(const std::string& name) {
  return "Error: Could Not Open File: " + name + "\r\n\r\n" + usage_screen;
}

// A one-player report on DEMO1.LMP: episode 1, mission 3, skill 3, 125 seconds.
inline const std::string plain_report = crlf(
    "File Name   : DEMO1.LMP,   Version      : 109\n"
    "Game        : Doom, or Doom 2\n"
    "Episode     : 1 \n"
    "Mission     : 3 \n"
    "Skill Level : 3 - Hurt Me Plenty.\n"
    "-NoMonsters : No\n"
    "-Respawn    : No\n"
    "-Fast       : No\n"
    "# of Players: 1 \n"
    "Perspective : 1 - Green\n"
    "Duration    : 4375 (Game Tics), 2:05 (Minutes)\n");

// DEMO2.LMP after -WARP 12 on map 1: skill 4, fast, 59 seconds.
inline const std::string warp_report = crlf(
    "File Name   : DEMO2.LMP,   Version      : 109\n"
    "Game        : Doom 2\n"
    "Episode     : 1 \n"
    "Mission     : 1 --> 12 \n"
    "Skill Level : 4 - Ultra-Violence.\n"
    "-NoMonsters : No\n"
    "-Respawn    : No\n"
    "-Fast       : Yes\n"
    "# of Players: 1 \n"
    "Perspective : 1 - Green\n"
    "Duration    : 2065 (Game Tics), 0:59 (Minutes)\n");

// COOP.LMP after -VIEW on four players viewed by player 3: episode 2, mission 5, 420 seconds.
inline const std::string view_report = crlf(
    "File Name   : COOP.LMP,   Version      : 109\n"
    "Game        : Doom\n"
    "Episode     : 2 \n"
    "Mission     : 5 \n"
    "Skill Level : 5 - Nightmare!\n"
    "-NoMonsters : No\n"
    "-Respawn    : No\n"
    "-Fast       : No\n"
    "# of Players: 4 \n"
    "Perspective : 4 - Red --> 1 - Green\n"
    "Duration    : 14700 (Game Tics), 7:00 (Minutes)\n");

}  // namespace veldrix::testing
