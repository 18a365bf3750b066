#include "app/driver.hpp"

#include <memory>
#include <new>
#include <string>

#include "app/command_line.hpp"
#include "app/failure_reason.hpp"
#include "app/input_form.hpp"
#include "app/input_run.hpp"
#include "app/level_reading.hpp"
#include "app/run_end.hpp"
#include "app/usage_screen.hpp"
#include "common/run_failure.hpp"
#include "console/report.hpp"
#include "demo/header_reading.hpp"
#include "demo/header_rewrite.hpp"

namespace veldrix::app {

namespace {

using console::PrintEnding;

// What the end of a run needs to know of it.
struct RunState {
  std::string file_name_text;  // the run's current file-name text
  bool header_rewritten = false;
};

// The options of a run that goes on to the demo file. A help or version request ends the run
// here; with -WARP the tail is echoed and the level read and checked. The run's file-name text
// follows each step, so the trap names the file as it then stands: the whole tail, then the name
// before -WARP while the level is read, then the name with ".LMP".
RunOptions take_options(const CommandLine& line, RunState& state, console::ConsoleWriter& console) {
  state.file_name_text = line.normalised;
  if (line.request == TailRequest::help) show_usage(console, exit_success);
  if (line.request == TailRequest::version) {
    console.print_text(version_line(), PrintEnding::end_line);
    end_run(exit_success);
  }
  RunOptions options;
  if (line.warp) {
    console.print_text(line.normalised, PrintEnding::end_line);
    state.file_name_text = line.warp->name_before;
    options.warp_requested = true;
    options.warp_level = read_level_text(line.warp->level_text);
    if (options.warp_level > highest_level) {
      // The text's own carriage return leaves an empty line before the usage screen.
      console.print_text(
          "Error: Level number too high:" + console::number_text(options.warp_level) + "\r",
          PrintEnding::end_line);
      show_usage(console, exit_failure,
                 "level " + std::to_string(options.warp_level) + " is higher than 32");
    }
  }
  options.view_requested = line.view_requested;
  options.file_name = line.file_name;
  options.typed_file_name = line.typed_file_name;
  options.bare_file_name = line.bare_file_name;
  options.bare_upper_name = line.bare_upper_name;
  state.file_name_text = options.file_name;
  return options;
}

// The steps of a run that reaches its report; the usage screen and the trap end a run through
// end_run instead. The file is opened once, for reading and writing when the header is to be
// rewritten; a rewrite reports from the bytes it read and wrote under its lock.
void run_steps(std::string_view command_tail, RunState& state, console::ConsoleWriter& console,
               platform::FileAccess& files) {
  const RunOptions options = take_options(interpret_command_tail(command_tail), state, console);
  platform::FileName file_name(options.typed_file_name, options.file_name);
  file_name.bare = options.bare_file_name;
  const bool rewriting = options.warp_requested || options.view_requested;
  const std::unique_ptr<platform::OpenFile> file = files.open_file(
      file_name, rewriting ? platform::OpenMode::read_write : platform::OpenMode::read_only);
  // A file found by its bare name is named so from here on, in the report and by the trap.
  if (file->opened_by_bare_name()) state.file_name_text = options.bare_upper_name;

  demo::RewriteOutcome outcome;
  if (rewriting) {
    demo::RewriteRequest request;
    if (options.warp_requested) request.new_map = options.warp_level;
    request.move_viewer = options.view_requested;
    outcome = demo::rewrite_demo_header(*file, request);
    state.header_rewritten = true;
  } else {
    outcome.header = demo::read_demo_header(*file);
  }
  file->close();
  console::print_report(console,
                        {state.file_name_text, options.warp_requested, options.view_requested},
                        outcome.header, outcome.before);
  print_trailer(console);
}

void tell(console::ByteSink& diagnostics, std::string_view name, std::string_view reason) {
  diagnostics.write(diagnostic_line(name, reason));
}

// The failure trap: the same message on standard output whatever failed, then the usage screen.
[[noreturn]] void trap_failure(const std::string& file_name_text, console::ConsoleWriter& console) {
  console.print_text("Error: Could Not Open File: " + file_name_text + "\r", PrintEnding::end_line);
  show_usage(console, exit_failure);
}

// A failure the trap does not take: its message and where it happened.
int report_untrapped_failure(console::ConsoleWriter& console, std::string_view message) {
  console.print_text("", PrintEnding::end_line);
  console.print_text(std::string(message) + " in module " + std::string(program_name),
                     PrintEnding::end_line);
  return exit_failure;
}

// The run up to its exit status, its output still to be flushed. The diagnostic of a failure
// goes to standard error before anything reaches standard output.
int run_to_status(std::string_view command_tail, RunState& state, console::ConsoleWriter& console,
                  platform::FileAccess& files, console::ByteSink& diagnostics) {
  try {
    try {
      run_steps(command_tail, state, console, files);
      return exit_success;
    } catch (const RunFailure& failure) {
      tell(diagnostics, state.file_name_text, failure_reason(failure));
      trap_failure(state.file_name_text, console);
    }
  } catch (const RunEnd& end) {
    if (!end.diagnostic.empty()) tell(diagnostics, state.file_name_text, end.diagnostic);
    return end.status;
  } catch (const std::bad_alloc&) {
    tell(diagnostics, state.file_name_text, "out of memory");
    return report_untrapped_failure(console, "Out of memory");
  } catch (...) {
    tell(diagnostics, state.file_name_text, "internal error");
    return report_untrapped_failure(console, "Internal error");
  }
}

// The output flushed, and a write error told and made a failure.
int finish_run(int status, bool header_rewritten, console::ConsoleWriter& console,
               console::ByteSink& diagnostics) {
  console.flush();
  if (const std::optional<std::string>& error = console.write_error()) {
    tell(diagnostics, "write error",
         header_rewritten ? *error + " (the header was rewritten)" : *error);
    return exit_failure;
  }
  return status;
}

// The second form up to its exit status: an unknown option or no name at all shows the usage
// screen.
int input_run_to_status(const InputRequest& request, console::ConsoleWriter& console,
                        platform::FileAccess& files, console::ByteSink& diagnostics) {
  try {
    if (!request.unknown_option.empty()) {
      tell(diagnostics, request.unknown_option, "unknown option");
      show_usage(console, exit_failure);
    }
    if (request.names.empty()) {
      tell(diagnostics, program_name, "no demo file named");
      show_usage(console, exit_failure);
    }
    return run_input_form(request, console, files, diagnostics);
  } catch (const RunEnd& end) {
    return end.status;
  } catch (const std::bad_alloc&) {
    tell(diagnostics, program_name, "out of memory");
    return report_untrapped_failure(console, "Out of memory");
  } catch (...) {
    tell(diagnostics, program_name, "internal error");
    return report_untrapped_failure(console, "Internal error");
  }
}

}  // namespace

int run(std::string_view command_tail, console::ConsoleWriter& console, platform::FileAccess& files,
        console::ByteSink& diagnostics) {
  RunState state;
  const int status = run_to_status(command_tail, state, console, files, diagnostics);
  return finish_run(status, state.header_rewritten, console, diagnostics);
}

int run_arguments(std::span<const std::string> arguments, console::ConsoleWriter& console,
                  platform::FileAccess& files, console::ByteSink& diagnostics) {
  if (const std::optional<InputRequest> request = read_input_form(arguments)) {
    const int status = input_run_to_status(*request, console, files, diagnostics);
    return finish_run(status, false, console, diagnostics);
  }
  std::string tail;
  for (const std::string& argument : arguments) {
    if (&argument != arguments.data()) tail += ' ';
    tail += argument;
  }
  return run(tail, console, files, diagnostics);
}

}  // namespace veldrix::app
