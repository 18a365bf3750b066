// Random command tails through the command-line interpretation, and random level texts through
// the level reading. Input: one settings byte (bit 0: the screen, else the stream; the other
// seven bits: the console width, 0 for the writer's own), then the tail.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/command_line.hpp"
#include "app/level_reading.hpp"
#include "app/run_end.hpp"
#include "common/run_failure.hpp"
#include "output_checks.hpp"
#include "support/string_sink.hpp"

namespace {

using namespace veldrix;
using fuzzing::require;

void check_options(const app::RunOptions& options, const std::string& working_name) {
  require(options.file_name == working_name, "the options name another file than the run");
  require(options.file_name.ends_with(".LMP"), "a file name without .LMP");
  require(options.file_name.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos,
          "a file name with small letters");
  if (options.warp_requested) {
    require(options.warp_level <= 32, "a level above 32 let through");
  } else {
    require(options.warp_level == 0, "a level without -WARP");
  }
}

void interpret(std::string_view tail, console::Destination destination, int width) {
  testing::StringSink sink;
  {
    console::ConsoleWriter console(destination, width, sink);
    std::string working_name;
    try {
      check_options(app::interpret_command_tail(tail, working_name, console), working_name);
    } catch (const app::RunEnd& end) {
      require(end.status == app::exit_success || end.status == app::exit_failure,
              "the usage screen ends with a status other than 0 or 1");
    } catch (const RunFailure&) {
    }
    if (destination == console::Destination::screen) {
      require(console.column() <= (width > 0 ? width : 80), "the screen column passes W");
    }
  }
  if (destination == console::Destination::screen) {
    require(fuzzing::has_no_raw_control_bytes(sink.text), "a raw control byte on the screen");
  }
  if (destination == console::Destination::screen || tail.find('\n') == std::string_view::npos) {
    require(fuzzing::line_ends_are_pairs(sink.text), "a lone carriage return or line feed");
  }
}

void read_level(std::string_view text) {
  try {
    app::read_level_text(text);
  } catch (const RunFailure&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto destination =
      (data[0] & 1) != 0 ? console::Destination::screen : console::Destination::stream;
  const int width = data[0] >> 1;
  const std::string_view tail(reinterpret_cast<const char*>(data + 1), size - 1);
  interpret(tail, destination, width);
  read_level(tail);
  return 0;
}
