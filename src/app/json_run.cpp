#include "app/json_run.hpp"

#include <memory>
#include <new>
#include <string>

#include "app/archive_demos.hpp"
#include "app/demo_names.hpp"
#include "app/demo_output.hpp"
#include "app/failure_reason.hpp"
#include "app/ordered_work.hpp"
#include "app/playback.hpp"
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

DemoLine demo_object_line(const NamedDemo& demo, platform::FileToOpen& to_open,
                          const std::optional<PlayRun>& play, std::string& errors) {
  Outcome<std::unique_ptr<platform::OpenFile>> opened = to_open.open();
  if (!opened) {
    const platform::FileName& name = demo.name;
    return {name.bare.empty() ? name.typed : name.bare, opened.failure()};
  }
  const std::unique_ptr<platform::OpenFile> file = std::move(*opened);
  std::string path = file->found_as(demo.name);
  Outcome<stats::DemoReading> reading = stats::read_with_statistics(*file);
  if (!reading) return {std::move(path), std::move(reading).failure()};
  const Outcome<demo::DemoHeader> header = demo::describe_demo(reading->contents);
  if (!header) return {std::move(path), header.failure()};
  const std::optional<stats::Playback> playback =
      playback_of(play, demo, *file, reading->contents, *header, errors);
  if (Outcome<void> closed = file->close(); !closed) {
    return {std::move(path), std::move(closed).failure()};
  }
  std::string line = json::demo_line(path, member_path(demo), reading->contents, *header,
                                     reading->statistics, playback);
  return {std::move(path), std::move(line)};
}

// One demo's object line, or its failure's, made where a worker reads it.
void demo_output(OpenedDemo& item, const std::optional<PlayRun>& play, DemoOutput& output) {
  const NamedDemo& demo = item.demo;
  start_output(output);
  // Memory that runs out while one demo is read is that demo's failure: what it held is
  // released as the failure unwinds, and its object says so.
  const DemoLine object = [&]() -> DemoLine {
    try {
      (void)named_demo(item);
      return demo_object_line(demo, *item.file, play, output.errors);
    } catch (const std::bad_alloc&) {
      const platform::FileName& name = demo.name;
      return {name.bare.empty() ? name.typed : name.bare, RunFailure{FailureKind::out_of_memory}};
    }
  }();
  if (object.line) {
    output.text = *object.line;
  } else {
    // A file that fails gets an object that says why, and the next is read all the same.
    const std::string reason = failure_reason(object.line.failure());
    output.errors += diagnostic_line(demo.shown, reason);
    output.text = json::failure_line(object.file, member_path(demo), reason);
    output.failed = true;
  }
  forget_names(item);
}

}  // namespace

int run_json_form(const InputRequest& request, console::ConsoleWriter& console,
                  platform::FileAccess& files, console::ByteSink& diagnostics) {
  int status = exit_success;
  const std::optional<PlayRun> play = start_play(request, diagnostics);
  OrderedWork<OpenedDemo, DemoOutput> work(
      request.jobs.value_or(1),
      [&](OpenedDemo& item, DemoOutput& output) { demo_output(item, play, output); },
      [&](DemoOutput& output) { return hand_on_output(output, console, diagnostics, status); },
      demos_in_hand(request.jobs.value_or(1), request.open_files));
  (void)add_opened_demos(request.names, files,
                         [&](OpenedDemo&& demo) { return work.add(std::move(demo)); });
  work.finish();
  return status;
}

}  // namespace veldrix::app
