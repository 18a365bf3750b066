// A run of the second form: every demo named, one after another, each reported on with what its
// players' input shows; a file that fails is noted in its place and the others go on.
#pragma once

#include "app/input_form.hpp"
#include "console/console_writer.hpp"
#include "platform/file_access.hpp"

namespace veldrix::app {

// Returns the exit status: 0 when every file was read, 1 otherwise. The request names at least
// one file and no unknown option. A --json request is run_json_form's (json_run.hpp).
int run_input_form(const InputRequest& request, console::ConsoleWriter& console,
                   platform::FileAccess& files, console::ByteSink& diagnostics);

}  // namespace veldrix::app
