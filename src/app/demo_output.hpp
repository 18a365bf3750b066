// What one demo of the second form puts out, made on a worker and handed on in the order named:
// its standard output's bytes, exactly as the run's console would print them from the start of a
// line, and its diagnostics.
#pragma once

#include <limits>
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

// The most of a demo's output kept in memory for the next, once it is written.
inline constexpr std::size_t output_kept = std::size_t{64} << 10;

// An output made again in the memory an earlier one left: empty, not failed.
inline void start_output(DemoOutput& output) {
  output.text.clear();
  output.errors.clear();
  output.failed = false;
}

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

// One demo to read on a worker, which opens it there; a file a walk found is named there too.
struct OpenedDemo {
  NamedDemo demo;
  std::unique_ptr<platform::FileToOpen> file;
  bool named_by_file = false;  // its names are made from its file's path where it is read
};

// The demo, named from its file's path when that is where its names come from.
inline const NamedDemo& named_demo(OpenedDemo& item) {
  if (item.named_by_file) name_found_demo(item.demo, item.file->path());
  return item.demo;
}

// Lets go of the names named_demo made, on the thread that made them, once the output is made:
// memory freed by the thread that allocated it is memory it uses again at once.
inline void forget_names(OpenedDemo& item) {
  if (!item.named_by_file) return;
  item.demo.name = platform::FileName(std::string());
  item.demo.shown = std::string();
}

// Each demo the names stand for, as the walk finds it, handed to add with what opens it (a file
// named is opened here; memory that runs out meanwhile is its failure); gives false when add
// stopped the walk.
template <class Add>
bool add_opened_demos(const std::vector<std::string>& names, platform::FileAccess& files,
                      Add&& add) {
  return visit_demos_named(names, files, [&](NamedDemo& demo) {
    std::unique_ptr<platform::FileToOpen> file = [&]() -> std::unique_ptr<platform::FileToOpen> {
      try {
        return demo_to_open(demo, files);
      } catch (const std::bad_alloc&) {
        return std::make_unique<OpenedAlready>(RunFailure{FailureKind::out_of_memory});
      }
    }();
    const bool named_by_file = demo.found != nullptr;
    demo.found = nullptr;
    demo.archive.reset();  // the member's opener holds the archive
    return add(OpenedDemo{std::move(demo), std::move(file), named_by_file});
  });
}

// The most demos the pool may hold at once when the process may hold open_files files: each may
// hold one open (the folder a walk found it in, its archive, or itself), beside what the jobs read
// and play and what the run keeps (its standard streams, the folder it walks).
inline std::size_t demos_in_hand(std::size_t jobs, std::optional<std::size_t> open_files) {
  if (!open_files) return std::numeric_limits<std::size_t>::max();
  const std::size_t kept = 32 + 4 * jobs;
  return *open_files > kept ? *open_files - kept : 1;
}

// The run's side of each demo's output: its diagnostics, then its text; false once the output
// could not be written, which ends the run before the next demo is read.
inline bool hand_on_output(DemoOutput& output, console::ConsoleWriter& console,
                           console::ByteSink& diagnostics, int& status) {
  if (!output.errors.empty()) diagnostics.write(output.errors);
  console.print_bytes(output.text);
  if (output.failed) status = 1;
  // A large output's memory is given back rather than kept for the next.
  if (output.text.capacity() > output_kept) std::string().swap(output.text);
  return !console.write_error();
}

}  // namespace veldrix::app
