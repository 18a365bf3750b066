#include "app/input_run.hpp"

#include <memory>
#include <new>
#include <string>
#include <utility>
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
Outcome<void> show_demo(const InputRequest& request, bool name_tic_lines, const NamedDemo& demo,
                        platform::FileToOpen& to_open, console::ConsoleWriter& console,
                        const std::optional<PlayRun>& play, std::string& errors) {
  Outcome<std::unique_ptr<platform::OpenFile>> opened = to_open.open();
  if (!opened) return opened.failure();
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

// Whether the names stand for more than one demo: the walk stops at the second.
bool several_demos(const std::vector<std::string>& names, platform::FileAccess& files) {
  int count = 0;
  (void)visit_demos_named(names, files, [&](NamedDemo&) { return ++count < 2; });
  return count >= 2;
}

// One demo's output, made where a worker reads it: its text as the run's console would print it,
// a file that fails noted in its place. Memory that runs out while the demo is read is its
// failure: what it held is released as the failure unwinds.
void demo_output(const InputRequest& request, bool name_tic_lines, OpenedDemo& item,
                 const console::ConsoleWriter& like, const std::optional<PlayRun>& play,
                 DemoOutput& output) {
  start_output(output);
  DemoConsole demo_console(like, output);
  console::ConsoleWriter& console = demo_console.writer;
  const NamedDemo& demo = item.demo;
  const Outcome<void> shown = [&]() -> Outcome<void> {
    try {
      (void)named_demo(item);
      return show_demo(request, name_tic_lines, demo, *item.file, console, play, output.errors);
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
  forget_names(item);
}

}  // namespace

int run_input_form(const InputRequest& request, console::ConsoleWriter& console,
                   platform::FileAccess& files, console::ByteSink& diagnostics) {
  if (request.json) return run_json_form(request, console, files, diagnostics);
  int status = exit_success;
  // The tic lines alone are named by their file when there are several.
  const bool name_tic_lines =
      !request.stats && !request.play && several_demos(request.names, files);
  const std::optional<PlayRun> play = start_play(request, diagnostics);
  bool first = true;
  OrderedWork<OpenedDemo, DemoOutput> work(
      request.jobs.value_or(1),
      [&](OpenedDemo& item, DemoOutput& output) {
        demo_output(request, name_tic_lines, item, console, play, output);
      },
      [&](DemoOutput& output) {
        // An empty line parts one demo from the next.
        if (!std::exchange(first, false)) console.print_text("", PrintEnding::end_line);
        return hand_on_output(output, console, diagnostics, status);
      },
      demos_in_hand(request.jobs.value_or(1), request.open_files));
  (void)add_opened_demos(request.names, files,
                         [&](OpenedDemo&& demo) { return work.add(std::move(demo)); });
  work.finish();
  if (request.stats || request.play) print_trailer(console);
  return status;
}

}  // namespace veldrix::app
