// Whole runs on a random demo file: a random header, a random length up to 2^62 (the bytes
// between those held read as 0), sometimes a footer after an end marker, -WARP and -VIEW in
// either order, and sometimes one file-system call that fails. Input layout:
//   byte 0     bit 0 -WARP, bit 1 -VIEW, bit 2 -VIEW first, bit 3 the screen, bits 4-5 how the
//              length is made (held bytes only, a little more, up to 2^62, a footer),
//              bit 6 a failing call, bit 7 the name in small letters with its extension
//   byte 1     the console width (0 for the writer's own)
//   byte 2     the number of the file-system call that fails
//   bytes 3-10 a number (little-endian) for the length or the tics before the footer
//   byte 11    bits 0-1 the length of the level text (0 to 3), followed by the level text;
//              bits 2-3 the footer (an empty PWAD, a PWAD with a CMDLINE, a text footer, text
//              with no final line feed), bits 4-6 the complevel word its command line gives
//   the rest   the bytes held at the start of the file, its header first
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/driver.hpp"
#include "demo/header_format.hpp"
#include "fake_demo_file.hpp"
#include "footer_model.hpp"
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

enum class LengthMode { held, a_little_more, huge, footer };
enum class FooterShape { empty_pwad, pwad_command_line, text, text_without_line_end };
// The words after "-complevel": Woof's, spelled right and wrong, and digits.
constexpr std::string_view complevel_words[] = {"vanilla", "boom", "mbf",  "mbf21",
                                                "Vanilla", "007",  "mbf2", "\"boom\""};

struct RunInput {
  bool warp = false;
  bool view = false;
  bool view_first = false;
  bool screen = false;
  LengthMode length_mode = LengthMode::held;
  FooterShape footer_shape = FooterShape::empty_pwad;
  std::string_view complevel_word;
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
  input.footer_shape = static_cast<FooterShape>((data[11] >> 2) & 0x03);
  input.complevel_word = complevel_words[(data[11] >> 4) & 0x07];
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

// The bytes of a tic: one 4-byte record for each present player (a header with none is read as
// if it had one).
std::uint64_t tic_size(const Bytes& held) {
  return 4 * static_cast<std::uint64_t>(std::max<std::int64_t>(1, players_present(held)));
}

// The file, and where the footer it was made with stands.
struct DemoCase {
  FakeDemoFile file;
  std::optional<std::uint64_t> footer_marker;
};

// The bytes after the end marker that the footer shape makes.
Bytes footer_bytes(const RunInput& input) {
  const std::string complevel = "-complevel " + std::string(input.complevel_word);
  std::string text;
  switch (input.footer_shape) {
    case FooterShape::empty_pwad:
      text = std::string("PWAD\0\0\0\0\x0c\0\0\0", 12);
      break;
    case FooterShape::pwad_command_line: {
      // One lump, CMDLINE, right after the PWAD's header; the directory after it.
      const auto put_32 = [&](std::size_t value) {
        for (int i = 0; i < 4; ++i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
      };
      text = "PWAD";
      put_32(1);
      put_32(12 + complevel.size());
      text += complevel;
      put_32(12);
      put_32(complevel.size());
      text += std::string("CMDLINE\0", 8);
      break;
    }
    case FooterShape::text:
      text = "Woof 10.5.1\n-iwad \"freedoom2.wad\" " + complevel + " -gameversion 1.9\n";
      break;
    case FooterShape::text_without_line_end:
      text = "Woof 10.5.1\n" + complevel;
      break;
  }
  Bytes bytes{0x80};
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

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
    case LengthMode::footer: {
      // The end marker at a tic boundary, then the footer.
      const std::uint64_t tics = input.number % (largest_length / tic_size(input.held));
      const std::uint64_t marker = 13 + tics * tic_size(input.held);
      if (demo.file.head.size() > marker) demo.file.head.resize(static_cast<std::size_t>(marker));
      demo.file.tail = footer_bytes(input);
      demo.file.length = marker + demo.file.tail.size();
      demo.footer_marker = marker;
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
std::string expected_duration_line(const DemoCase& demo, const Bytes& held,
                                   const std::optional<fuzzing::ModelFooter>& footer) {
  const std::int64_t players = players_present(held);
  const auto tics = footer ? static_cast<std::int64_t>((footer->marker - 13) / tic_size(held))
                           : static_cast<std::int64_t>(divide_rounding_half_even(
                                 static_cast<__int128>(demo.file.length) - 14, 4 * players));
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

// The versions that only a footer's complevel names on the Format line (Doom 1.4 .. 1.10).
bool named_by_footer(const Bytes& held) {
  return !held.empty() && held[0] >= 104 && held[0] <= 110;
}

// The 13-byte headers the duration oracle covers. A text footer counts only after a header a
// family claims; after any other, whether the tool looks for one is left to the tool.
bool oracle_applies(const RunInput& input, int width,
                    const std::optional<fuzzing::ModelFooter>& footer) {
  return width >= 80 && thirteen_byte_header(input.held) && players_present(input.held) > 0 &&
         !(footer && footer->text && !named_by_footer(input.held));
}

// The complevel on the Format line comes from the footer's command line (a short one, so that
// the line is not wrapped); without it the line shows no complevel.
void check_format_complevel(const std::string& output,
                            const std::optional<fuzzing::ModelFooter>& footer) {
  constexpr std::string_view label = "\r\nFormat      : ";
  const std::size_t start = output.find(label);
  const std::string line =
      start == std::string::npos
          ? ""
          : output.substr(start + 2, output.find("\r\n", start + 2) - start - 2);
  const std::optional<std::string> complevel = footer && footer->command_line
                                                   ? fuzzing::model_complevel(*footer->command_line)
                                                   : std::nullopt;
  if (!complevel) {
    require(line.find(", complevel ") == std::string::npos,
            "a complevel on the Format line that the footer does not give");
  } else if (complevel->size() <= 20) {
    require(line.ends_with(", complevel " + *complevel),
            "the Format line's complevel differs from the footer's command line");
  }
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
  const std::optional<fuzzing::ModelFooter> footer =
      model_footer(demo.file, 13, tic_size(input->held));
  // The model finds the footer the file was made with, or one that stands before it.
  if (demo.footer_marker && input->footer_shape != FooterShape::text_without_line_end) {
    require(footer && footer->marker <= *demo.footer_marker, "the model missed a footer");
  }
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
  // A report may print the words itself, from a footer's texts; a failed run prints no footer.
  require(status == 0 || sink.text.find(" in module ") == std::string::npos,
          "a failure the trap did not take");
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
  if (status == 0 && oracle_applies(*input, width, footer)) {
    require(sink.text.find(expected_duration_line(demo, input->held, footer)) != std::string::npos,
            "the duration line differs from the playing time of the length or the footer");
    if (named_by_footer(input->held)) check_format_complevel(sink.text, footer);
  }
  return 0;
}
