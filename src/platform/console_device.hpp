// What standard output is, and the writes to standard output and standard error.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veldrix::platform {

struct ConsoleSetup {
  bool is_terminal = false;  // standard output is a terminal (the screen)
  int width = 80;            // the columns of standard output's terminal; 80 for anything else
};

ConsoleSetup detect_console();

// Sets the process up for its output, once at start-up: a write to a pipe whose reader has gone
// fails like any other write (and is told) instead of ending the process with a signal.
void prepare_output();

// Writes all the bytes to standard output; a closed pipe never stops the run. Gives the
// operating system's message when it could not take them all.
std::optional<std::string> write_standard_output(std::string_view bytes);

// Writes the bytes to standard error; a failure there has nowhere to be told and is ignored.
void write_standard_error(std::string_view bytes);

}  // namespace veldrix::platform
