#include "app/driver.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "app/archive_demos.hpp"
#include "app/command_line.hpp"
#include "app/failure_reason.hpp"
#include "app/input_form.hpp"
#include "app/input_run.hpp"
#include "app/level_reading.hpp"
#include "app/run_end.hpp"
#include "app/usage_screen.hpp"
#include "common/outcome.hpp"
#include "console/report.hpp"
#include "demo/header_reading.hpp"
#include "demo/header_rewrite.hpp"

namespace veldrix::app {

namespace {

using console::PrintEnding;

// What the end of a run needs to know of it: the tail as read, which the file-name text stands
// in, and whether the header was rewritten.
struct RunState {
  CommandLine line;
  std::string_view file_name_text;  // the run's current file-name text
  std::string archive_demo_text;    // ARCHIVE:MEMBER, for a demo inside a zip archive
  bool header_rewritten = false;
  bool name_not_found = false;  // nothing stood at any spelling of the demo's name
};

// The end of a run whose step failed: the trap takes it.
RunEnd failed(RunFailure failure) {
  return {RunEndKind::failed, 0, std::move(failure)};
}

// The file closed, then the report on it and the trailer.
RunEnd close_and_report(platform::OpenFile& file, const demo::DemoHeader& header,
                        const demo::RewriteResult& before, bool warped, const RunState& state,
                        console::ConsoleWriter& console) {
  if (Outcome<void> closed = file.close(); !closed) return failed(std::move(closed).failure());
  console::print_report(console, {state.file_name_text, warped, state.line.view_requested}, header,
                        before);
  print_trailer(console);
  return {RunEndKind::reported};
}

// The report on the one demo inside a zip archive, named ARCHIVE:MEMBER; the trap names the
// archive.
RunEnd report_on_archive_demo(SoleArchiveDemo inside, RunState& state,
                              console::ConsoleWriter& console) {
  if (!inside.demo) return failed(std::move(inside.demo).failure());
  const Outcome<demo::DemoHeader> header = demo::read_demo_header(*inside.demo->file);
  if (!header) return failed(header.failure());
  state.archive_demo_text =
      std::string(state.file_name_text) + ":" + upper_cased(inside.demo->member);
  state.file_name_text = state.archive_demo_text;
  return close_and_report(*inside.demo->file, *header, {}, false, state, console);
}

// The report on the demo file, patched first for -WARP (to warp_level) and -VIEW. The file is
// opened once, for reading and writing when the header is to be rewritten; a rewrite reports
// from the bytes it read and wrote under its lock. The file is closed on every way out.
RunEnd report_on_file(std::optional<std::int16_t> warp_level, RunState& state,
                      console::ConsoleWriter& console, platform::FileAccess& files) {
  const CommandLine& line = state.line;
  platform::FileName file_name(line.typed_file_name, line.file_name);
  file_name.bare = line.bare_file_name;
  const bool rewriting = warp_level || line.view_requested;
  Outcome<std::unique_ptr<platform::OpenFile>> opened = files.open_file(
      file_name, rewriting ? platform::OpenMode::read_write : platform::OpenMode::read_only);
  if (!opened) {
    RunFailure failure = std::move(opened).failure();
    state.name_not_found = failure.found_name.empty();
    // What stands at the bare name, and not at the name with ".LMP", is the one the failure is
    // about: the trap names it so, and standard error by the spelling that was found.
    if (!file_name.bare.empty() && failure.found_name == file_name.bare) {
      state.file_name_text = line.bare_upper_name;
    } else {
      failure.found_name.clear();
    }
    return failed(std::move(failure));
  }
  const std::unique_ptr<platform::OpenFile> file = std::move(*opened);
  // A file found by its bare name is named so from here on, in the report and by the trap.
  if (file->opened_by_bare_name()) state.file_name_text = line.bare_upper_name;

  if (rewriting) {
    const Outcome<demo::RewriteOutcome> rewritten =
        demo::rewrite_demo_header(*file, {warp_level, line.view_requested});
    // The archive is left as it is: a demo inside it is not patched.
    if (!rewritten && rewritten.failure().kind == FailureKind::zip_archive) {
      return failed(RunFailure{FailureKind::archive_member_patched});
    }
    if (!rewritten) return failed(rewritten.failure());
    state.header_rewritten = rewritten->written;
    return close_and_report(*file, rewritten->header, rewritten->before, warp_level.has_value(),
                            state, console);
  }
  const Outcome<demo::DemoHeader> header = demo::read_demo_header(*file);
  // A file whose bytes begin as a zip archive stands for the demo inside it.
  if (!header && header.failure().kind == FailureKind::zip_archive) {
    return report_on_archive_demo(sole_archive_demo(*file, file_name), state, console);
  }
  if (!header) return failed(header.failure());
  return close_and_report(*file, *header, {}, false, state, console);
}

// The steps of a run, up to what ended them. A help or version request ends the run at once;
// with -WARP the tail is echoed and the level read and checked. The run's file-name text follows
// each step, so the trap names the file as it then stands: the whole tail, then the name before
// -WARP while the level is read, then the name with ".LMP".
RunEnd run_steps(std::string_view command_tail, RunState& state, console::ConsoleWriter& console,
                 platform::FileAccess& files) {
  state.line = interpret_command_tail(command_tail);
  const CommandLine& line = state.line;
  state.file_name_text = line.normalised;
  if (line.request == TailRequest::help) return {RunEndKind::usage_asked};
  if (line.request == TailRequest::version) return {RunEndKind::version_asked};
  std::optional<std::int16_t> warp_level;
  if (line.warp) {
    console.print_text(line.normalised, PrintEnding::end_line);
    state.file_name_text = line.warp->name_before;
    const Outcome<std::int16_t> level = read_level_text(line.warp->level_text);
    if (!level) return failed(level.failure());
    if (*level > highest_level) return {RunEndKind::level_too_high, *level};
    warp_level = *level;
  }
  state.file_name_text = line.file_name;
  return report_on_file(warp_level, state, console, files);
}

void tell(console::ByteSink& diagnostics, std::string_view name, std::string_view reason) {
  diagnostics.write(diagnostic_line(name, reason));
}

// What ended the steps, printed: the diagnostic of a failure goes to standard error, which is
// written at once, before anything reaches standard output. Gives the run's exit status.
int print_end(const RunEnd& end, std::string_view file_name_text, console::ConsoleWriter& console,
              console::ByteSink& diagnostics) {
  switch (end.kind) {
    case RunEndKind::reported:
      return exit_success;
    case RunEndKind::usage_asked:
      print_usage_screen(console);
      return exit_success;
    case RunEndKind::version_asked:
      console.print_text(version_line, PrintEnding::end_line);
      return exit_success;
    case RunEndKind::level_too_high:
      tell(diagnostics, file_name_text,
           "level " + std::to_string(end.level) + " is higher than " +
               std::to_string(highest_level));
      // The text's own carriage return leaves an empty line before the usage screen.
      console.print_joined(
          {"Error: Level number too high:", console::NumberText(end.level), std::string_view("\r")},
          PrintEnding::end_line);
      print_usage_screen(console);
      return exit_failure;
    case RunEndKind::failed:
      // The failure trap: the same message on standard output whatever failed.
      tell(diagnostics, end.failure.found_name.empty() ? file_name_text : end.failure.found_name,
           failure_reason(end.failure));
      console.print_joined({"Error: Could Not Open File: ", file_name_text, std::string_view("\r")},
                           PrintEnding::end_line);
      print_usage_screen(console);
      return exit_failure;
  }
  return exit_failure;
}

// A failure no step gives back: its message and where it happened.
int report_untrapped_failure(console::ConsoleWriter& console, std::string_view message) {
  console.print_text("", PrintEnding::end_line);
  console.print_text(std::string(message) + " in module " + std::string(program_name),
                     PrintEnding::end_line);
  return exit_failure;
}

// The exit status of run, a run's body. Only what no step can give back is caught here: memory
// running out, and a fault of the tool itself, told for name as it stands then.
template <class Run>
int guarded(Run run, const std::string_view& name, console::ConsoleWriter& console,
            console::ByteSink& diagnostics) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    tell(diagnostics, name, "out of memory");
    return report_untrapped_failure(console, "Out of memory");
  } catch (...) {
    tell(diagnostics, name, "internal error");
    return report_untrapped_failure(console, "Internal error");
  }
}

// The run up to its exit status, its output still to be flushed.
int run_to_status(std::string_view command_tail, RunState& state, console::ConsoleWriter& console,
                  platform::FileAccess& files, console::ByteSink& diagnostics) {
  return guarded(
      [&] {
        const RunEnd end = run_steps(command_tail, state, console, files);
        return print_end(end, state.file_name_text, console, diagnostics);
      },
      state.file_name_text, console, diagnostics);
}

// The output flushed, and a write error told and made a failure; a pipe whose reader has gone
// ends the run quietly, as it ends cat or grep.
int finish_run(int status, bool header_rewritten, console::ConsoleWriter& console,
               console::ByteSink& diagnostics) {
  console.flush();
  if (const std::optional<console::WriteFailure>& error = console.write_error()) {
    if (error->reader_gone) return exit_reader_gone;
    tell(diagnostics, "write error",
         header_rewritten ? error->reason + " (the header was rewritten)" : error->reason);
    return exit_failure;
  }
  return status;
}

// A second-form run refused before any file: its reason told for name, then the usage screen.
int refuse(std::string_view name, std::string_view reason, console::ConsoleWriter& console,
           console::ByteSink& diagnostics) {
  tell(diagnostics, name, reason);
  print_usage_screen(console);
  return exit_failure;
}

// The second form up to its exit status: an unknown option or no name at all shows the usage
// screen.
int input_run_to_status(const InputRequest& request, console::ConsoleWriter& console,
                        platform::FileAccess& files, console::ByteSink& diagnostics) {
  const auto run = [&] {
    if (!request.unknown_option.empty()) {
      return refuse(request.unknown_option, "unknown option", console, diagnostics);
    }
    if (request.bad_jobs) {
      return refuse("--jobs", "takes a whole number from 1 to " + std::to_string(largest_jobs),
                    console, diagnostics);
    }
    if (request.names.empty()) {
      // A reason with no name it belongs to.
      diagnostics.write("veldrix: no demo file named\n");
      print_usage_screen(console);
      return exit_failure;
    }
    if (request.json && (request.stats || request.tics)) {
      return refuse("--json", "cannot be given with --stats or --tics", console, diagnostics);
    }
    return run_input_form(request, console, files, diagnostics);
  };
  const std::string_view name = program_name;
  return guarded(run, name, console, diagnostics);
}

// A first-form run on the tail; words are the arguments it was joined from, when it was.
int run_tail(std::string_view command_tail, std::span<const std::string> words,
             console::ConsoleWriter& console, platform::FileAccess& files,
             console::ByteSink& diagnostics) {
  RunState state;
  const int status = run_to_status(command_tail, state, console, files, diagnostics);
  // The shell's several names, read as one: the second form is the one that reads them.
  if (state.name_not_found && words.size() > 1 &&
      std::all_of(words.begin(), words.end(),
                  [&](const std::string& word) { return files.is_regular_file(word); })) {
    diagnostics.write("veldrix: several demo files are read with --stats or --json\n");
  }
  return finish_run(status, state.header_rewritten, console, diagnostics);
}

}  // namespace

int run(std::string_view command_tail, console::ConsoleWriter& console, platform::FileAccess& files,
        console::ByteSink& diagnostics) {
  return run_tail(command_tail, {}, console, files, diagnostics);
}

int run_arguments(std::span<const std::string> arguments, console::ConsoleWriter& console,
                  platform::FileAccess& files, console::ByteSink& diagnostics,
                  std::size_t (*default_jobs)(), std::size_t (*open_files)()) {
  if (std::optional<InputRequest> request = read_input_form(arguments)) {
    if (!request->jobs) request->jobs = default_jobs != nullptr ? default_jobs() : 1;
    if (open_files != nullptr) request->open_files = open_files();
    const int status = input_run_to_status(*request, console, files, diagnostics);
    return finish_run(status, false, console, diagnostics);
  }
  std::string tail;
  for (const std::string& argument : arguments) {
    if (&argument != arguments.data()) tail += ' ';
    tail += argument;
  }
  return run_tail(tail, arguments, console, files, diagnostics);
}

}  // namespace veldrix::app
