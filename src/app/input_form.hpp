// The tool's second form: whole-argument options before the files, which tell what the players'
// input shows instead of patching a header.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veldrix::app {

struct InputRequest {
  bool stats = false;                  // --stats: each demo's report and its players' statistics
  bool tics = false;                   // --tics: every tic record as a line
  bool json = false;                   // --json: each demo as a JSON object on a line of its own
  bool play = false;                   // --play: each demo played in dsda-doom, and what it saw
  std::optional<std::string> engine;   // --engine PATH: the engine --play runs
  std::vector<std::string> wad_paths;  // every --wad-path DIR: where --play looks for WADs first
  // --jobs N (or --jobs=N): how many demos are read at once; absent, as many as the cores the
  // process may use.
  std::optional<std::size_t> jobs;
  // How many files the process may hold open, when known: the demos in hand stay below it.
  std::optional<std::size_t> open_files;
  std::vector<std::string> names;  // every argument after the options: a demo file or a folder
  std::string unknown_option;      // an argument starting "--" that is no option; empty if none
  bool bad_jobs = false;           // --jobs without a whole number from 1 to largest_jobs
};

inline constexpr std::size_t largest_jobs = 1024;

// The second form, when the first argument starts it: an argument that begins with "--" and is
// not the first form's "--help" or "--version" (in any case). The options are the arguments up to
// the first that does not begin with "--", in any case (and the count after --jobs); every
// argument after that is a name.
std::optional<InputRequest> read_input_form(std::span<const std::string> arguments);

}  // namespace veldrix::app
