// Runs the real veldrix binary in a real terminal: a detached tmux pane of a fixed size with its
// own server, socket and configuration, and reads back what the pane shows.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veldrix::testing {

struct TerminalRun {
  int columns = 80;
  int rows = 25;
  std::filesystem::path directory;  // working directory of the run
  std::vector<std::string> args;    // veldrix's arguments
  // A shell command run in the pane before veldrix (e.g. "stty cols 0"), and the redirections of
  // veldrix's run (e.g. ">out 2>/dev/null").
  std::string before;
  std::string redirections;
};

struct PaneCapture {
  int status = -1;                // veldrix's exit status, from the dead pane
  std::vector<std::string> rows;  // every row as shown, trailing blanks kept, empty rows at the end
                                  // dropped
  std::vector<std::string> joined;  // the same with the terminal's own soft wraps joined
  std::string styled;               // the rows with colours and attributes as escape sequences
};

// Starts the pane, waits (bounded) until veldrix has ended, captures the pane and stops the
// server. Throws std::runtime_error when tmux is missing, fails or does not answer in time.
PaneCapture run_in_terminal(const TerminalRun& run);

}  // namespace veldrix::testing
