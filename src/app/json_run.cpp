#include "app/json_run.hpp"

#include <memory>
#include <string>

#include "app/demo_names.hpp"
#include "app/failure_reason.hpp"
#include "app/run_end.hpp"
#include "app/usage_screen.hpp"
#include "common/run_failure.hpp"
#include "demo/header_reading.hpp"
#include "json/demo_object.hpp"
#include "stats/demo_statistics.hpp"

namespace veldrix::app {

namespace {

// The object of one demo: read whole before anything of it is printed. Raises RunFailure.
std::string demo_object_line(NamedDemo& demo, platform::FileAccess& files) {
  const std::unique_ptr<platform::OpenFile> file =
      files.open_file(demo.name, platform::OpenMode::read_only);
  if (file->opened_by_bare_name()) demo.shown.resize(demo.shown.size() - demo_extension.size());
  const demo::DemoContents contents = demo::read_demo_contents(*file);
  const demo::DemoHeader header = demo::describe_demo(contents);
  const stats::DemoStatistics statistics = stats::read_demo_statistics(*file);
  const std::string path = file->found_as(demo.name);
  file->close();
  return json::demo_line(path, contents, header, statistics);
}

}  // namespace

int run_json_form(const InputRequest& request, console::ConsoleWriter& console,
                  platform::FileAccess& files, console::ByteSink& diagnostics) {
  if (request.stats || request.tics) {
    diagnostics.write(diagnostic_line("--json", "cannot be given with --stats or --tics"));
    show_usage(console, exit_failure);
  }
  int status = exit_success;
  for (NamedDemo& demo : demos_named(request.names, files)) {
    try {
      console.print_bytes(demo_object_line(demo, files));
    } catch (const RunFailure& failure) {
      const std::string reason = failure_reason(failure);
      diagnostics.write(diagnostic_line(demo.shown, reason));
      console.print_bytes(json::failure_line(demo.name.typed, reason));
      status = exit_failure;
    }
  }
  return status;
}

}  // namespace veldrix::app
