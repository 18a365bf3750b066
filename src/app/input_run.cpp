#include "app/input_run.hpp"

#include <memory>
#include <string>
#include <vector>

#include "app/failure_reason.hpp"
#include "app/run_end.hpp"
#include "app/usage_screen.hpp"
#include "common/ascii_case.hpp"
#include "common/outcome.hpp"
#include "console/report.hpp"
#include "console/stats_report.hpp"
#include "console/tic_lines.hpp"
#include "demo/header_reading.hpp"
#include "stats/demo_statistics.hpp"

namespace veldrix::app {

namespace {

using console::PrintEnding;

constexpr std::string_view demo_extension = ".LMP";

// One demo file to read: its name as the platform looks it up, and as the report shows it.
struct NamedDemo {
  platform::FileName name;
  std::string shown;
};

// A name given on the command line, completed as the first form completes its name.
NamedDemo named_as_given(const std::string& given) {
  const std::string upper = upper_cased(given);
  if (upper.ends_with(demo_extension)) return {platform::FileName(given, upper), upper};
  platform::FileName name(given + std::string(demo_extension), upper + std::string(demo_extension));
  name.bare = given;
  return {std::move(name), upper + std::string(demo_extension)};
}

// The demos the names stand for, in order: a folder for the demo files below it.
std::vector<NamedDemo> demos_named(const std::vector<std::string>& names,
                                   platform::FileAccess& files) {
  std::vector<NamedDemo> demos;
  for (const std::string& given : names) {
    if (std::optional<std::vector<std::string>> inside = files.demo_files_in(given)) {
      for (std::string& path : *inside) {
        std::string shown = upper_cased(path);
        demos.push_back({platform::FileName(std::move(path)), std::move(shown)});
      }
    } else {
      demos.push_back(named_as_given(given));
    }
  }
  return demos;
}

// Reads and prints what is asked of one demo: its report and statistics, then its tic lines
// (under the file's name when several demos are listed and there is no report to name it). Gives
// back the failure when it cannot; a file that is no demo, or whose header has no player, fails
// before anything of it is printed. The file is closed on every way out.
Outcome<void> show_demo(const InputRequest& request, bool name_tic_lines, NamedDemo& demo,
                        console::ConsoleWriter& console, platform::FileAccess& files) {
  Outcome<std::unique_ptr<platform::OpenFile>> opened =
      files.open_file(demo.name, platform::OpenMode::read_only);
  if (!opened) return std::move(opened).failure();
  const std::unique_ptr<platform::OpenFile> file = std::move(*opened);
  if (file->opened_by_bare_name()) demo.shown.resize(demo.shown.size() - demo_extension.size());
  const Outcome<demo::DemoHeader> header = demo::read_demo_header(*file);
  if (!header) return header.failure();
  if (request.stats) {
    console::print_report(console, {demo.shown, false, false}, *header, {});
    console.print_text("", PrintEnding::end_line);
    const Outcome<stats::DemoStatistics> statistics = stats::read_demo_statistics(*file);
    if (!statistics) return statistics.failure();
    console::print_statistics(console, *statistics);
  }
  if (request.tics) {
    if (name_tic_lines && !request.stats) {
      console.print_text("File Name   : " + demo.shown, PrintEnding::end_line);
    }
    if (Outcome<demo::TicRecordsEnd> end = console::print_tic_lines(console, *file); !end) {
      return std::move(end).failure();
    }
  }
  return file->close();
}

}  // namespace

int run_input_form(const InputRequest& request, console::ConsoleWriter& console,
                   platform::FileAccess& files, console::ByteSink& diagnostics) {
  int status = exit_success;
  std::vector<NamedDemo> demos = demos_named(request.names, files);
  for (NamedDemo& demo : demos) {
    // An empty line parts one demo from the next.
    if (&demo != demos.data()) console.print_text("", PrintEnding::end_line);
    // A file that fails is noted in its place, and the next is read all the same.
    if (const Outcome<void> shown = show_demo(request, demos.size() > 1, demo, console, files);
        !shown) {
      const std::string reason = failure_reason(shown.failure());
      diagnostics.write(diagnostic_line(demo.shown, reason));
      console.print_text("Error       : " + demo.shown + ": " + reason, PrintEnding::end_line);
      status = exit_failure;
    }
  }
  if (request.stats) print_trailer(console);
  return status;
}

}  // namespace veldrix::app
