// What one demo of the second form puts out, made on a worker and handed on in the order named:
// its standard output's bytes, exactly as the run's console would print them from the start of a
// line, and its diagnostics.
#pragma once

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/demo_names.hpp"
#include "common/outcome.hpp"
#include "console/console_writer.hpp"
#include "platform/file_access.hpp"

namespace veldrix::app {

struct DemoOutput {
  std::string text;
  std::string errors;
  bool failed = false;
};

// A sink that keeps what it is given.
class KeptBytes final : public console::ByteSink {
 public:
  explicit KeptBytes(std::string& bytes) : bytes_(bytes) {}
  std::optional<console::WriteFailure> write(std::string_view bytes) override {
    bytes_ += bytes;
    return std::nullopt;
  }

 private:
  std::string& bytes_;
};

// The run's console, again: a writer of the same kind and width over one demo's output.
struct DemoConsole {
  DemoConsole(const console::ConsoleWriter& like, DemoOutput& output)
      : text(output.text), errors(output.errors), writer(like.destination(), like.width(), text) {}

  KeptBytes text;
  KeptBytes errors;
  console::ConsoleWriter writer;
};

// One demo to read on a worker, which opens it there.
struct OpenedDemo {
  NamedDemo demo;
  std::shared_ptr<platform::FileToOpen> file;
};

// Each demo the names stand for, as the walk finds it, handed to add with what opens it (a file
// named is opened here; memory that runs out meanwhile is its failure); gives false when add
// stopped the walk.
template <class Add>
bool add_opened_demos(const std::vector<std::string>& names, platform::FileAccess& files,
                      Add&& add) {
  return visit_demos_named(names, files, [&](NamedDemo& demo) {
    std::shared_ptr<platform::FileToOpen> file = [&]() -> std::shared_ptr<platform::FileToOpen> {
      try {
        return demo_to_open(demo, files);
      } catch (const std::bad_alloc&) {
        return std::make_unique<OpenedAlready>(RunFailure{FailureKind::out_of_memory});
      }
    }();
    demo.found = nullptr;
    demo.archive.reset();  // the member's opener holds the archive
    return add(OpenedDemo{std::move(demo), std::move(file)});
  });
}

// The run's side of each demo's output: its diagnostics, then its text; false once the output
// could not be written, which ends the run before the next demo is read.
inline bool hand_on_output(DemoOutput& output, console::ConsoleWriter& console,
                           console::ByteSink& diagnostics, int& status) {
  if (!output.errors.empty()) diagnostics.write(output.errors);
  console.print_bytes(output.text);
  if (output.failed) status = 1;
  return !console.write_error();
}

}  // namespace veldrix::app
