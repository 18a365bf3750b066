#include "app/input_run.hpp"

#include <memory>
#include <string>
#include <vector>

#include "app/failure_reason.hpp"
#include "app/run_end.hpp"
#include "app/usage_screen.hpp"
#include "common/ascii_case.hpp"
#include "common/run_failure.hpp"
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

// Reads and prints what is asked of one demo: its report and statistics, then its tic lines (after
// an empty line, or under the file's name when several demos are listed and there is no report).
// Raises RunFailure when it cannot; a file that is no demo, or whose header has no player, fails
// before anything of it is printed, and so does a read that fails before the tic lines.
void show_demo(const InputRequest& request, bool name_tic_lines, NamedDemo& demo,
               console::ConsoleWriter& console, platform::FileAccess& files) {
  const std::unique_ptr<platform::OpenFile> file =
      files.open_file(demo.name, platform::OpenMode::read_only);
  if (file->opened_by_bare_name()) demo.shown.resize(demo.shown.size() - demo_extension.size());
  const demo::DemoHeader header = demo::read_demo_header(*file);
  if (request.stats) {
    // The figures are read before the report is printed, so that a read that fails leaves
    // nothing of the demo but its note.
    const stats::DemoStatistics statistics = stats::read_demo_statistics(*file);
    console::print_report(console, {demo.shown, false, false}, header, {});
    console.print_text("", PrintEnding::end_line);
    console::print_statistics(console, statistics);
  }
  if (request.tics) {
    // An empty line parts the tic lines from the figures' last table.
    if (request.stats) {
      console.print_text("", PrintEnding::end_line);
    } else if (name_tic_lines) {
      console.print_text("File Name   : " + demo.shown, PrintEnding::end_line);
    }
    console::print_tic_lines(console, *file);
  }
  file->close();
}

}  // namespace

int run_input_form(const InputRequest& request, console::ConsoleWriter& console,
                   platform::FileAccess& files, console::ByteSink& diagnostics) {
  int status = exit_success;
  std::vector<NamedDemo> demos = demos_named(request.names, files);
  for (NamedDemo& demo : demos) {
    // An empty line parts one demo from the next.
    if (&demo != demos.data()) console.print_text("", PrintEnding::end_line);
    try {
      show_demo(request, demos.size() > 1, demo, console, files);
    } catch (const RunFailure& failure) {
      const std::string reason = failure_reason(failure);
      diagnostics.write(diagnostic_line(demo.shown, reason));
      console.print_text("Error       : " + demo.shown + ": " + reason, PrintEnding::end_line);
      status = exit_failure;
    }
  }
  if (request.stats) print_trailer(console);
  return status;
}

}  // namespace veldrix::app
