// Whole runs on a random demo file: a random header, a random length up to 2^62 (the bytes
// between those held read as 0), sometimes a PWAD footer after an end marker, -WARP and -VIEW
// in either order, and sometimes one file-system call that fails. Input layout:
//   byte 0     bit 0 -WARP, bit 1 -VIEW, bit 2 -VIEW first, bit 3 the screen, bits 4-5 how the
//              length is made (held bytes only, a little more, up to 2^62, a PWAD footer),
//              bit 6 a failing call, bit 7 the name in small letters with its extension
//   byte 1     the console width (0 for the writer's own)
//   byte 2     the number of the file-system call that fails
//   bytes 3-10 a number (little-endian) for the length or the tics before the footer
//   byte 11    the length of the level text (0 to 3), followed by the level text
//   the rest   the bytes held at the start of the file, its header first
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/driver.hpp"
#include "demo/header_format.hpp"
#include "fake_demo_file.hpp"
#include "output_checks.hpp"
#include "support/string_sink.hpp"

namespace {

using namespace veldrix;
using fuzzing::Bytes;
using fuzzing::FakeDemoFile;
using fuzzing::require;

constexpr std::uint64_t largest_length = std::uint64_t{1} << 62;
constexpr std::size_t settings_size = 12;
constexpr std::string_view demo_name = "DEMO.LMP";

enum class LengthMode { held, a_little_more, huge, pwad_footer };

struct RunInput {
  bool warp = false;
  bool view = false;
  bool view_first = false;
  bool screen = false;
  LengthMode length_mode = LengthMode::held;
  std::optional<unsigned> failing_call;
  bool small_letters = false;
  int width = 0;
  std::uint64_t number = 0;
  std::string level_text;
  Bytes held;
};

std::optional<RunInput> parse(const std::uint8_t* data, std::size_t size) {
  if (size < settings_size) return std::nullopt;
  RunInput input;
  const std::uint8_t flags = data[0];
  input.warp = (flags & 0x01) != 0;
  input.view = (flags & 0x02) != 0;
  input.view_first = (flags & 0x04) != 0;
  input.screen = (flags & 0x08) != 0;
  input.length_mode = static_cast<LengthMode>((flags >> 4) & 0x03);
  if ((flags & 0x40) != 0) input.failing_call = data[2];
  input.small_letters = (flags & 0x80) != 0;
  input.width = data[1];
  for (int i = 7; i >= 0; --i) input.number = input.number << 8 | data[3 + i];
  std::size_t at = settings_size;
  const std::size_t level_size = std::min<std::size_t>(data[11] % 4, size - at);
  // A line feed in the tail would reach the stream as printed; it is no fault of the tool's.
  for (std::size_t i = 0; i < level_size; ++i) {
    input.level_text += data[at + i] == '\n' ? ' ' : static_cast<char>(data[at + i]);
  }
  at += level_size;
  input.held.assign(data + at, data + size);
  return input;
}

std::string command_tail(const RunInput& input) {
  std::string tail = input.small_letters ? "demo.lmp" : "DEMO";
  const std::string warp = " -WARP " + input.level_text;
  if (input.warp && !input.view_first) tail += warp;
  if (input.view) tail += " -VIEW";
  if (input.warp && input.view_first) tail += warp;
  return tail;
}

std::int64_t players_present(const Bytes& held) {
  std::int64_t players = 0;
  for (std::size_t i = 9; i < 13 && i < held.size(); ++i) players += held[i] == 1 ? 1 : 0;
  return players;
}

// The file, and the tics its report must show when the oracle below can tell.
struct DemoCase {
  FakeDemoFile file;
  std::optional<std::int64_t> tics_before_footer;
};

DemoCase make_demo(const RunInput& input) {
  DemoCase demo;
  demo.file.head = input.held;
  const std::uint64_t held = input.held.size();
  switch (input.length_mode) {
    case LengthMode::held:
      demo.file.length = held;
      break;
    case LengthMode::a_little_more:
      demo.file.length = held + input.number % 65536;
      break;
    case LengthMode::huge:
      demo.file.length = held + input.number % (largest_length - held + 1);
      break;
    case LengthMode::pwad_footer: {
      // The end marker at a tic boundary, then a PWAD with no lumps.
      const std::uint64_t tic_size =
          4 * static_cast<std::uint64_t>(std::max<std::int64_t>(1, players_present(input.held)));
      const std::uint64_t tics = input.number % (largest_length / tic_size);
      const std::uint64_t marker = 13 + tics * tic_size;
      if (demo.file.head.size() > marker) demo.file.head.resize(static_cast<std::size_t>(marker));
      demo.file.tail = {128, 'P', 'W', 'A', 'D', 0, 0, 0, 0, 12, 0, 0, 0};
      demo.file.length = marker + demo.file.tail.size();
      demo.tics_before_footer = static_cast<std::int64_t>(tics);
      break;
    }
  }
  return demo;
}

__int128 divide_rounding_half_even(__int128 numerator, __int128 denominator) {
  __int128 quotient = numerator / denominator;
  if (numerator % denominator != 0 && numerator < 0) quotient -= 1;
  const __int128 twice_remainder = 2 * (numerator - quotient * denominator);
  if (twice_remainder > denominator || (twice_remainder == denominator && quotient % 2 != 0)) {
    quotient += 1;
  }
  return quotient;
}

std::string signed_text(std::int64_t value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

// The duration line the report must hold, worked out here on its own.
std::string expected_duration_line(const DemoCase& demo, const Bytes& held) {
  const std::int64_t players = players_present(held);
  const auto tics = demo.tics_before_footer.value_or(static_cast<std::int64_t>(
      divide_rounding_half_even(static_cast<__int128>(demo.file.length) - 14, 4 * players)));
  const auto seconds = static_cast<std::int64_t>(divide_rounding_half_even(tics, 35));
  const std::int64_t rest = (seconds % 60 + 60) % 60;
  const std::int64_t minutes = (seconds - rest) / 60;
  return "Duration    :" + signed_text(tics) + " (Game Tics)," + signed_text(minutes) + ":" +
         static_cast<char>('0' + rest / 10) + static_cast<char>('0' + rest % 10) + " (Minutes)\r\n";
}

// The version bytes read as the 13-byte header with 4-byte tics (Doom 1.4 .. 1.10, and every
// version no family claims below 200); the other families have layouts of their own.
bool thirteen_byte_header(const Bytes& held) {
  const int version = held.empty() ? 0 : held[0];
  return (version >= 5 && version <= 110) || (version >= 112 && version < 200);
}

// Held bytes that could hide a second PWAD footer leave the playing time to the tool.
bool oracle_applies(const RunInput& input, const DemoCase& demo, int width) {
  const std::string_view held(reinterpret_cast<const char*>(demo.file.head.data()),
                              demo.file.head.size());
  return width >= 80 && thirteen_byte_header(input.held) &&
         held.find("PWAD") == std::string_view::npos && players_present(input.held) > 0;
}

void check_file(const RunInput& input, int status, const FakeDemoFile& before,
                const fuzzing::FakeFiles& files) {
  const std::set<std::uint64_t> changed = fuzzing::differing_offsets(before, files.file);
  const bool unchanged = changed.empty() && before.length == files.file.length;
  if (status == 1) {
    if (!files.last_write_call) {
      require(unchanged, "a failing run changed the file");
    } else {
      require(files.failed_call && *files.failed_call > *files.last_write_call,
              "a run failed after writing, with nothing failing after the write");
    }
    return;
  }
  require(before.length == files.file.length, "a report changed the file's length");
  if (!input.warp && !input.view) require(!files.last_write_call, "a plain report wrote");
  for (const std::uint64_t offset : changed) {
    if (thirteen_byte_header(input.held)) {
      require((offset == 3 && input.warp) || (offset == 8 && input.view),
              "a rewrite changed a byte other than the map and viewing-player bytes");
    } else {
      require(offset < demo::largest_header_size,
              "a rewrite changed a byte past the largest header");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<RunInput> input = parse(data, size);
  if (!input) return 0;
  const DemoCase demo = make_demo(*input);
  fuzzing::FakeFiles files(std::string(demo_name), demo.file, input->failing_call);
  testing::StringSink sink;
  testing::StringSink diagnostics;
  int status = -1;
  {
    console::ConsoleWriter console(
        input->screen ? console::Destination::screen : console::Destination::stream, input->width,
        sink);
    status = app::run(command_tail(*input), console, files, diagnostics);
  }

  require(status == 0 || status == 1, "an exit status other than 0 or 1");
  require(files.open_files == 0, "a file left open at the end of the run");
  require(!files.failed_call || status == 1, "a failing file-system call went unnoticed");
  require(sink.text.find(" in module ") == std::string::npos, "a failure the trap did not take");
  // A failure tells one reason, a help request, version or report none.
  const auto diagnostic_lines = std::count(diagnostics.text.begin(), diagnostics.text.end(), '\n');
  require(diagnostic_lines == (status == 1 ? 1 : 0), "not one diagnostic line for a failure");
  require(diagnostics.text.starts_with("veldrix: ") || diagnostics.text.empty(),
          "a diagnostic line that does not start with the program name");
  require(fuzzing::has_no_raw_control_bytes(diagnostics.text),
          "a raw control byte in a diagnostic");
  require(fuzzing::line_ends_are_pairs(sink.text), "a lone carriage return or line feed");
  if (input->screen) {
    require(fuzzing::has_no_raw_control_bytes(sink.text), "a raw control byte on the screen");
  }
  check_file(*input, status, demo.file, files);
  const int width = input->width > 0 ? input->width : 80;
  if (status == 0 && oracle_applies(*input, demo, width)) {
    require(sink.text.find(expected_duration_line(demo, input->held)) != std::string::npos,
            "the duration line differs from the length's playing time");
  }
  return 0;
}
