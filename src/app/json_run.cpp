#include "app/json_run.hpp"

#include <memory>
#include <string>

#include "app/demo_names.hpp"
#include "app/failure_reason.hpp"
#include "app/run_end.hpp"
#include "common/outcome.hpp"
#include "demo/header_reading.hpp"
#include "json/demo_object.hpp"
#include "stats/demo_statistics.hpp"

namespace veldrix::app {

namespace {

// The object of one demo, read whole before anything of it is printed; or the failure that
// stopped it. The file is closed on every way out.
Outcome<std::string> demo_object_line(NamedDemo& demo, platform::FileAccess& files) {
  Outcome<std::unique_ptr<platform::OpenFile>> opened = open_named_demo(demo, files);
  if (!opened) return std::move(opened).failure();
  const std::unique_ptr<platform::OpenFile> file = std::move(*opened);
  Outcome<demo::DemoContents> contents = demo::read_demo_contents(*file);
  if (!contents) return std::move(contents).failure();
  // The object takes the footer's lumps from the contents, which the report's decoding empties.
  const Outcome<demo::DemoHeader> header = demo::describe_demo(demo::DemoContents(*contents));
  if (!header) return header.failure();
  const Outcome<stats::DemoStatistics> statistics =
      stats::read_demo_statistics(*file, contents->header, contents->format);
  if (!statistics) return statistics.failure();
  const std::string path = file->found_as(demo.name);
  if (Outcome<void> closed = file->close(); !closed) return std::move(closed).failure();
  return json::demo_line(path, *contents, *header, *statistics);
}

}  // namespace

int run_json_form(const InputRequest& request, console::ConsoleWriter& console,
                  platform::FileAccess& files, console::ByteSink& diagnostics) {
  int status = exit_success;
  for (NamedDemo& demo : demos_named(request.names, files)) {
    // A file that fails gets an object that says why, and the next is read all the same.
    if (const Outcome<std::string> line = demo_object_line(demo, files)) {
      console.print_bytes(*line);
    } else {
      const std::string reason = failure_reason(line.failure());
      diagnostics.write(diagnostic_line(demo.shown, reason));
      console.print_bytes(json::failure_line(demo.name.typed, reason));
      status = exit_failure;
    }
  }
  return status;
}

}  // namespace veldrix::app
