#pragma once

#include <string_view>

#include "console/console_writer.hpp"
#include "platform/file_access.hpp"

namespace veldrix::app {

// One whole run on a command tail: reports on the demo file (patching it first for -WARP and
// -VIEW), or shows the usage screen. Every failure ends in the failure trap. Returns the exit
// status: 0 after a report or a help request, 1 after any failure.
int run(std::string_view command_tail, console::ConsoleWriter& console,
        platform::FileAccess& files);

}  // namespace veldrix::app
