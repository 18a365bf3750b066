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
// fails like any other write instead of ending the process with a signal, so that the run ends
// when it chooses (end_for_reader_gone).
void prepare_output();

struct OutputFailure {
  std::string reason;        // the operating system's message
  bool reader_gone = false;  // standard output is a pipe whose reader has gone
};

// Writes all the bytes to standard output, waiting while a non-blocking one is full; a closed
// pipe never stops the run by itself. Gives why it could not take them all.
std::optional<OutputFailure> write_standard_output(std::string_view bytes);

// Ends the process as a program ends whose pipe's reader has gone, quietly: on POSIX by SIGPIPE
// at its default action, as cat ends; on Windows nothing is done and the caller ends with the
// status given.
int end_for_reader_gone();

// Writes the bytes to standard error; a failure there has nowhere to be told and is ignored.
void write_standard_error(std::string_view bytes);

}  // namespace veldrix::platform
