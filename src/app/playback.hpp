// --play: each demo played in dsda-doom, headless, in a private empty folder with a HOME of its
// own, and what the engine's files say of the play (stats/playback.hpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/demo_names.hpp"
#include "app/input_form.hpp"
#include "console/console_writer.hpp"
#include "demo/demo_header.hpp"
#include "demo/header_reading.hpp"
#include "platform/open_file.hpp"
#include "stats/playback.hpp"

namespace veldrix::app {

inline constexpr const char* engine_name = "dsda-doom";

// The engine a run plays its demos in, found once.
struct Engine {
  std::string path;
  std::optional<std::string> version;
};

// Where a run looks for its engine and WADs.
struct PlaySettings {
  std::optional<std::string> engine;   // --engine PATH
  std::vector<std::string> wad_paths;  // every --wad-path DIR, in order
};

// The engine named by --engine, else dsda-doom on PATH, else in /usr/games; its version asked of
// it (-v). None when there is none to run.
std::optional<Engine> find_engine(const PlaySettings& settings);

// The line said once when there is no engine: "veldrix: dsda-doom: not found; --engine names it".
std::string no_engine_line(const PlaySettings& settings);

// The folders a WAD is looked for in, before the demo's own folder and /usr/share/games/doom:
// the --wad-path folders, DOOMWADDIR, then each folder of DOOMWADPATH.
std::vector<std::string> wad_folders(const PlaySettings& settings);

// The seconds a demo of that many tics may play for before its engine is ended.
long long time_limit_seconds(long long tics);

// Plays the demo whose bytes file holds (its path as opened is path; a zip member is played from
// a copy) and gives what the engine saw, or the note that says why it was not played.
stats::Playback play_demo(const Engine& engine, const std::vector<std::string>& folders,
                          const std::string& path, platform::OpenFile& file,
                          const demo::DemoContents& contents, const demo::DemoHeader& header);

// What a run's plays share: the engine, when there is one, and the folders searched for WADs.
struct PlayRun {
  std::optional<Engine> engine;
  std::vector<std::string> folders;
};

// For --play, the engine and folders found once, before the demos are read; the line that there
// is no engine said on diagnostics. None without --play.
std::optional<PlayRun> start_play(const InputRequest& request, console::ByteSink& diagnostics);

// What the engine saw of the demo, or none when there is no play (no --play, or no engine). A
// note is told on errors too, as "veldrix: NAME: playback: NOTE".
std::optional<stats::Playback> playback_of(const std::optional<PlayRun>& play,
                                           const NamedDemo& demo, platform::OpenFile& file,
                                           const demo::DemoContents& contents,
                                           const demo::DemoHeader& header, std::string& errors);

}  // namespace veldrix::app
