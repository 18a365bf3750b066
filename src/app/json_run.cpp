#include "app/json_run.hpp"

#include <memory>
#include <new>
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
// stopped it. The file is closed on every way out. The name the object gives is the spelling that
// opened the file, or the name as typed when none did.
struct DemoLine {
  std::string file;
  Outcome<std::string> line;
};

DemoLine demo_object_line(NamedDemo& demo, platform::FileAccess& files) {
  Outcome<std::unique_ptr<platform::OpenFile>> opened = open_named_demo(demo, files);
  if (!opened) {
    const platform::FileName& name = demo.name;
    return {name.bare.empty() ? name.typed : name.bare, std::move(opened).failure()};
  }
  const std::unique_ptr<platform::OpenFile> file = std::move(*opened);
  std::string path = file->found_as(demo.name);
  Outcome<stats::DemoReading> reading = stats::read_with_statistics(*file);
  if (!reading) return {std::move(path), std::move(reading).failure()};
  const Outcome<demo::DemoHeader> header = demo::describe_demo(reading->contents);
  if (!header) return {std::move(path), header.failure()};
  if (Outcome<void> closed = file->close(); !closed) {
    return {std::move(path), std::move(closed).failure()};
  }
  std::string line = json::demo_line(path, reading->contents, *header, reading->statistics);
  return {std::move(path), std::move(line)};
}

}  // namespace

int run_json_form(const InputRequest& request, console::ConsoleWriter& console,
                  platform::FileAccess& files, console::ByteSink& diagnostics) {
  int status = exit_success;
  (void)visit_demos_named(request.names, files, [&](NamedDemo& demo) {
    // Output that could not be written ends the run before the next demo is read.
    if (console.write_error()) return false;
    // A file that fails gets an object that says why, and the next is read all the same.
    // Memory that runs out while one demo is read is that demo's failure: what it held is
    // released as the failure unwinds, and its object says so.
    const DemoLine object = [&]() -> DemoLine {
      try {
        return demo_object_line(demo, files);
      } catch (const std::bad_alloc&) {
        const platform::FileName& name = demo.name;
        return {name.bare.empty() ? name.typed : name.bare, RunFailure{FailureKind::out_of_memory}};
      }
    }();
    if (object.line) {
      console.print_bytes(*object.line);
    } else {
      const std::string reason = failure_reason(object.line.failure());
      diagnostics.write(diagnostic_line(demo.shown, reason));
      console.print_bytes(json::failure_line(object.file, reason));
      status = exit_failure;
    }
    return true;
  });
  return status;
}

}  // namespace veldrix::app
