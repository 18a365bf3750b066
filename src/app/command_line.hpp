#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_writer.hpp"

namespace veldrix::app {

struct RunOptions {
  std::string file_name;        // upper-cased, always ending in ".LMP"
  std::string typed_file_name;  // the same name as typed, before upper-casing
  bool warp_requested = false;
  std::int16_t warp_level = 0;
  bool view_requested = false;
};

// The command tail without leading and trailing blanks, up to a carriage return or NUL, with the
// letters a to z in capitals.
std::string normalise_command_tail(std::string_view tail);

// Turns the command tail into RunOptions. working_name is the run's current file-name text and is
// cut and completed in place, so a failure names the file as it then stands. Shows the usage
// screen (never returning) on a help request ("-?", "/?", "--HELP", "-H" or nothing) or a level
// above 32, and the version line on "--VERSION".
RunOptions interpret_command_tail(std::string_view tail, std::string& working_name,
                                  console::ConsoleWriter& console);

}  // namespace veldrix::app
