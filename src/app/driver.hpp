#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console/console_writer.hpp"
#include "platform/file_access.hpp"

namespace veldrix::app {

// One whole run on a command tail: reports on the demo file (patching it first for -WARP and
// -VIEW), or shows the usage screen or the version. Every failure ends in the failure trap and
// tells its reason on diagnostics (standard error), before the output is flushed. Output that
// the console's sink cannot take is a failure too, told on diagnostics. Returns the exit
// status: 0 after a report, a help request or the version, 1 after any failure.
int run(std::string_view command_tail, console::ConsoleWriter& console, platform::FileAccess& files,
        console::ByteSink& diagnostics);

// One whole run on the program's arguments: the second form when they start with one of its
// options, else the first form on the arguments joined by single blanks. The second form reads
// as many demos at once as default_jobs() gives (one without it) unless --jobs says otherwise,
// and holds no more files at once than open_files() allows (no bound without it); files must then
// serve several threads. The first form asks nothing of either.
int run_arguments(std::span<const std::string> arguments, console::ConsoleWriter& console,
                  platform::FileAccess& files, console::ByteSink& diagnostics,
                  std::size_t (*default_jobs)() = nullptr, std::size_t (*open_files)() = nullptr);

}  // namespace veldrix::app
