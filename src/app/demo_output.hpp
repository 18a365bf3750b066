// What one demo of the second form puts out, made on a worker and handed on in the order named:
// its standard output's bytes, exactly as the run's console would print them from the start of a
// line, and its diagnostics.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console_writer.hpp"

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

}  // namespace veldrix::app
