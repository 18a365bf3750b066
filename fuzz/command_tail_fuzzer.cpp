// Random command tails through the command-line interpretation, and random level texts through
// the level reading. Input: one settings byte (bit 0: the screen, else the stream; the other
// seven bits: the console width, 0 for the writer's own), then the tail.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/command_line.hpp"
#include "app/driver.hpp"
#include "app/level_reading.hpp"
#include "common/outcome.hpp"
#include "fake_demo_file.hpp"
#include "output_checks.hpp"
#include "support/string_sink.hpp"

namespace {

using namespace veldrix;
using fuzzing::require;

void check_line(const app::CommandLine& line) {
  if (line.request != app::TailRequest::report) {
    require(!line.warp && !line.view_requested && line.file_name.empty(),
            "a help or version request read as options");
    return;
  }
  require(line.file_name.ends_with(".LMP"), "a file name without .LMP");
  require(line.file_name.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos,
          "a file name with small letters");
  require(line.typed_file_name.size() == line.file_name.size(),
          "the name as typed is cut elsewhere than the upper-cased name");
  if (line.warp) {
    require(line.warp->level_text.size() <= 2, "a level text longer than two characters");
    require(line.file_name.size() <= line.warp->name_before.size() + 4,
            "the file name reaches past -WARP");
  }
}

// The whole run on the tail, with no demo file to be found: it ends with status 0 or 1 and prints
// only what the console may show.
void run_on(std::string_view tail, console::Destination destination, int width) {
  testing::StringSink sink;
  testing::StringSink errors;
  fuzzing::FakeFiles files("", {}, std::nullopt);
  {
    console::ConsoleWriter console(destination, width, sink);
    const int status = app::run(tail, console, files, errors);
    require(status == 0 || status == 1, "a run ends with a status other than 0 or 1");
    if (destination == console::Destination::screen) {
      require(console.column() <= (width > 0 ? width : 80), "the screen column passes W");
    }
  }
  require(files.open_files == 0, "a file left open at the end of the run");
  if (destination == console::Destination::screen) {
    require(fuzzing::has_no_raw_control_bytes(sink.text), "a raw control byte on the screen");
  }
  if (destination == console::Destination::screen || tail.find('\n') == std::string_view::npos) {
    require(fuzzing::line_ends_are_pairs(sink.text), "a lone carriage return or line feed");
  }
}

void read_level(std::string_view text) {
  const Outcome<std::int16_t> level = app::read_level_text(text);
  require(level.ok() || level.failure().kind == FailureKind::unreadable_number,
          "a level text that fails in another way");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto destination =
      (data[0] & 1) != 0 ? console::Destination::screen : console::Destination::stream;
  const int width = data[0] >> 1;
  const std::string_view tail(reinterpret_cast<const char*>(data + 1), size - 1);
  check_line(app::interpret_command_tail(tail));
  run_on(tail, destination, width);
  read_level(tail);
  return 0;
}
