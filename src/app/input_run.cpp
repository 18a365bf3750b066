#include "app/input_run.hpp"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/demo_names.hpp"
#include "app/demo_output.hpp"
#include "app/failure_reason.hpp"
#include "app/json_run.hpp"
#include "app/ordered_work.hpp"
#include "app/playback.hpp"
#include "app/run_end.hpp"
#include "app/usage_screen.hpp"
#include "common/outcome.hpp"
#include "console/playback_report.hpp"
#include "console/report.hpp"
#include "console/stats_report.hpp"
#include "console/tic_lines.hpp"
#include "demo/header_reading.hpp"
#include "stats/demo_statistics.hpp"

namespace veldrix::app {

namespace {

using console::PrintEnding;

// Reads and prints what is asked of one demo: its report and statistics, then its tic lines (after
// an empty line, or under the file's name when several demos are listed and there is no report).
// Gives back the failure when it cannot; a file that is no demo, or whose header has no player,
// fails before anything of it is printed, and so does a read that fails before the tic lines. The
// file is closed on every way out.
Outcome<void> show_demo(const InputRequest& request, bool name_tic_lines, NamedDemo& demo,
                        console::ConsoleWriter& console, platform::FileAccess& files,
                        const std::optional<PlayRun>& play, std::string& errors) {
  Outcome<std::unique_ptr<platform::OpenFile>> opened = open_named_demo(demo, files);
  if (!opened) return std::move(opened).failure();
  const std::unique_ptr<platform::OpenFile> file = std::move(*opened);
  if (!request.stats && !request.play) {
    // The tic lines alone are printed as the records are read.
    console::TicLinePrinter printer(console,
                                    name_tic_lines ? "File Name   : " + demo.shown : std::string());
    const Outcome<demo::DemoContents> contents = demo::read_demo_contents(*file, &printer);
    if (!contents) return contents.failure();
    if (const Outcome<demo::DemoHeader> header = demo::describe_demo(*contents); !header) {
      return header.failure();
    }
    printer.print_title();
    return file->close();
  }
  // The figures are read before the report is printed, so that a read that fails leaves nothing
  // of the demo but its note.
  stats::StatisticsTally tally;
  const Outcome<demo::DemoContents> contents = demo::read_demo_contents(*file, &tally);
  if (!contents) return contents.failure();
  const Outcome<demo::DemoHeader> header = demo::describe_demo(*contents);
  if (!header) return header.failure();
  const stats::DemoStatistics statistics = tally.finish(*contents);
  const std::optional<stats::Playback> playback =
      playback_of(play, demo, *file, *contents, *header, errors);
  console::print_report(console, {demo.shown, false, false}, *header, {});
  if (request.stats) {
    console.print_text("", PrintEnding::end_line);
    console::print_statistics(console, statistics);
  }
  if (playback) {
    console.print_text("", PrintEnding::end_line);
    console::print_playback(console, *playback);
  }
  if (request.tics) {
    // An empty line parts the tic lines from the figures' last table; the records are read a
    // second time for them, after the report that needed the whole file.
    console.print_text("", PrintEnding::end_line);
    if (Outcome<demo::TicRecordsEnd> end = console::print_tic_lines(console, *file, *contents);
        !end) {
      return std::move(end).failure();
    }
  }
  return file->close();
}

// One demo's output, made where a worker reads it: its text as the run's console would print it,
// a file that fails noted in its place. Memory that runs out while the demo is read is its
// failure: what it held is released as the failure unwinds.
DemoOutput demo_output(const InputRequest& request, bool several, NamedDemo& demo,
                       const console::ConsoleWriter& like, platform::FileAccess& files,
                       const std::optional<PlayRun>& play) {
  DemoOutput output;
  DemoConsole demo_console(like, output);
  console::ConsoleWriter& console = demo_console.writer;
  const Outcome<void> shown = [&]() -> Outcome<void> {
    try {
      return show_demo(request, several, demo, console, files, play, output.errors);
    } catch (const std::bad_alloc&) {
      return RunFailure{FailureKind::out_of_memory};
    }
  }();
  if (!shown) {
    const std::string reason = failure_reason(shown.failure());
    output.errors += diagnostic_line(demo.shown, reason);
    console.print_text("Error       : " + demo.shown + ": " + reason, PrintEnding::end_line);
    output.failed = true;
  }
  console.flush();
  return output;
}

}  // namespace

int run_input_form(const InputRequest& request, console::ConsoleWriter& console,
                   platform::FileAccess& files, console::ByteSink& diagnostics) {
  if (request.json) return run_json_form(request, console, files, diagnostics);
  int status = exit_success;
  std::vector<NamedDemo> demos = demos_named(request.names, files);
  const std::optional<PlayRun> play = start_play(request, diagnostics);
  const bool several = demos.size() > 1;
  std::size_t next = 0;
  bool first = true;
  run_in_order<NamedDemo*, DemoOutput>(
      request.jobs.value_or(1),
      [&]() -> std::optional<NamedDemo*> {
        if (next == demos.size()) return std::nullopt;
        return &demos[next++];
      },
      [&](NamedDemo*& demo) { return demo_output(request, several, *demo, console, files, play); },
      [&](DemoOutput& output) {
        // An empty line parts one demo from the next.
        if (!first) console.print_text("", PrintEnding::end_line);
        first = false;
        if (!output.errors.empty()) diagnostics.write(output.errors);
        console.print_bytes(output.text);
        if (output.failed) status = exit_failure;
        return true;
      });
  if (request.stats || request.play) print_trailer(console);
  return status;
}

}  // namespace veldrix::app
