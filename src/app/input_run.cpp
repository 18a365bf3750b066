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
#include "demo/header_reading.hpp"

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

// Reads and prints what is asked of one demo; raises RunFailure when it cannot, before anything
// of it is printed.
void show_demo(const InputRequest& request, NamedDemo& demo, console::ConsoleWriter& console,
               platform::FileAccess& files) {
  const std::unique_ptr<platform::OpenFile> file =
      files.open_file(demo.name, platform::OpenMode::read_only);
  if (file->opened_by_bare_name()) demo.shown.resize(demo.shown.size() - demo_extension.size());
  const demo::DemoContents contents = demo::read_demo_contents(*file);
  const demo::DemoHeader header = demo::describe_demo(contents);
  if (request.stats) console::print_report(console, {demo.shown, false, false}, header, {});
  file->close();
}

}  // namespace

int run_input_form(const InputRequest& request, console::ConsoleWriter& console,
                   platform::FileAccess& files, console::ByteSink& diagnostics) {
  int status = exit_success;
  for (NamedDemo& demo : demos_named(request.names, files)) {
    try {
      show_demo(request, demo, console, files);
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
