// A run of the second form with --json: a JSON object on standard output for every demo named,
// one a line, in the order given; a file that fails gets its diagnostic and an object that says
// why, and the others go on.
#pragma once

#include "app/input_form.hpp"
#include "console/console_writer.hpp"
#include "platform/file_access.hpp"

namespace veldrix::app {

// Returns the exit status: 0 when every file was read, 1 otherwise. The request names at least
// one file, no unknown option and neither --stats nor --tics.
int run_json_form(const InputRequest& request, console::ConsoleWriter& console,
                  platform::FileAccess& files, console::ByteSink& diagnostics);

}  // namespace veldrix::app
