// Whole runs on a random demo file: a random header, a random length up to 8 MiB (the bytes
// between those held read as 0), sometimes a footer after an end marker, -WARP and -VIEW in
// either order, and sometimes one file-system call that fails. The report reads the whole file,
// so a file stays small enough to read in a moment. Input layout:
//   byte 0     bit 0 -WARP, bit 1 -VIEW, bit 2 -VIEW first, bit 3 the screen, bits 4-5 how the
//              length is made (held bytes only, a little more, up to 8 MiB, a footer),
//              bit 6 a failing call, bit 7 the name in small letters with its extension
//   byte 1     the console width (0 for the writer's own)
//   byte 2     the number of the file-system call that fails
//   bytes 3-10 a number (little-endian) for the length; with a footer, bits 0-31 for the tics
//              before it and bits 32-47 for the zeros after it
//   byte 11    bits 0-1 the length of the level text (0 to 3), followed by the level text;
//              bits 2-3 the footer (an empty PWAD, a PWAD with a CMDLINE, a text footer, text
//              with no final line feed), bits 4-6 the complevel word its command line gives
//   the rest   the bytes held at the start of the file, its header first
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

constexpr std::uint64_t largest_length = std::uint64_t{8} << 20;
constexpr std::size_t settings_size = 12;
constexpr std::string_view demo_name = "DEMO.LMP";

enum class LengthMode { held, a_little_more, large, footer };
enum class FooterShape { empty_pwad, pwad_command_line, text, text_without_line_end };
// The words after "-complevel": Woof's, spelled right and wrong, digits, and a quoted word.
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

// The file's first bytes, as far as the largest header reaches; past its end they read as 0.
using FirstBytes = std::array<std::uint8_t, demo::largest_header_size>;

FirstBytes first_bytes(const FakeDemoFile& file) {
  FirstBytes first{};
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = file.byte_at(i);
  return first;
}

// The headers whose reading the oracle works out on its own: Doom 1.2, the 13-byte headers of
// Doom 1.4 to 1.10 and longtics, these after a DSDA or UMAPINFO prefix, and every header no
// family claims (read as the 13-byte header).
struct ModelHeader {
  fuzzing::ModelLayout layout;
  std::uint64_t first_slot = 9;               // four player slots from here
  std::optional<std::uint64_t> stored_tics;   // a DSDA prefix's
  bool named = false;                         // the Format line shows without a footer
  std::optional<std::string_view> complevel;  // the format's own
};

// Whether a family claims the version byte at start.
bool claimed(const FirstBytes& first, std::size_t start) {
  const int version = first[start];
  return version <= 4 || (version >= 104 && version <= 111) || (version >= 200 && version <= 202) ||
         (version == 203 && (first[start + 2] == 'M' || first[start + 2] == 'B')) ||
         (version >= 210 && version <= 214) || version == 221;
}

// A claimed header at start, when it is one of the families the oracle covers.
std::optional<ModelHeader> covered_family(const FirstBytes& first, std::size_t start) {
  const int version = first[start];
  ModelHeader header;
  header.layout.recognised = true;
  if (version <= 4) {
    header.layout.records_from = start + 7;
    header.first_slot = start + 3;
    header.named = true;
    header.complevel = "0";
  } else if (version >= 104 && version <= 111) {
    header.layout.records_from = start + 13;
    header.first_slot = start + 9;
    header.named = version == 111;
    if (version == 111) header.layout.record_size = 5;
  } else {
    return std::nullopt;
  }
  return header;
}

std::uint64_t big_endian_32(const FirstBytes& first, std::size_t at) {
  return std::uint64_t{first[at]} << 24 | std::uint64_t{first[at + 1]} << 16 |
         std::uint64_t{first[at + 2]} << 8 | first[at + 3];
}

bool holds(const FirstBytes& first, std::size_t at, std::string_view bytes) {
  return std::equal(bytes.begin(), bytes.end(), first.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// A header no family claims: read as the 13-byte header, with 4-byte records.
ModelHeader unclaimed_header() {
  ModelHeader header;
  header.layout.records_from = 13;
  return header;
}

// What follows byte 255 in the two prefixes: DSDA's signature, and UMAPINFO's whole shape up to
// the map name (an extension version 1, one extension, a name of 8 bytes). The Eternity Engine's
// demos start with 255 too.
constexpr std::string_view dsda_signature("\x1d\x44SDA\xe6", 6);
constexpr std::string_view umapinfo_prefix("PR+UM\0\x01\x01\0\x08UMAPINFO", 18);
constexpr std::string_view eternity_signature("\xff\x45TERN\0", 7);

std::optional<ModelHeader> model_header(const FirstBytes& first) {
  const ModelHeader unclaimed = unclaimed_header();
  if (first[0] == 255) {
    std::optional<std::size_t> start;
    const bool dsda = holds(first, 1, dsda_signature) && (first[7] == 1 || first[7] == 2);
    if (dsda) start = first[7] == 1 ? 16 : 17;
    if (holds(first, 1, umapinfo_prefix)) start = 27;
    if (!start || !claimed(first, *start)) return unclaimed;
    std::optional<ModelHeader> header = covered_family(first, *start);
    if (!header) return std::nullopt;
    header->named = true;
    if (dsda) {
      header->layout.stored_marker = big_endian_32(first, 8);
      header->stored_tics = big_endian_32(first, 12);
    }
    return header;
  }
  return claimed(first, 0) ? covered_family(first, 0) : unclaimed;
}

std::int64_t players_present(const FirstBytes& first, const ModelHeader& header) {
  std::int64_t players = 0;
  for (std::size_t i = 0; i < 4; ++i) players += first[header.first_slot + i] == 1 ? 1 : 0;
  return players;
}

// The bytes of a tic: one record for each present player (a header with none is taken as if it
// had one).
std::uint64_t tic_size(const FirstBytes& first, const ModelHeader& header) {
  return header.layout.record_size *
         static_cast<std::uint64_t>(std::max<std::int64_t>(1, players_present(first, header)));
}

// The reason a file that is no demo by its first bytes is refused with.
std::optional<std::string_view> foreign_reason(const FirstBytes& first, std::uint64_t length) {
  if (length >= 4 && (holds(first, 0, "IWAD") || holds(first, 0, "PWAD"))) {
    return "a WAD file, not a demo";
  }
  if (length >= 12 && holds(first, 0, "FORM") && holds(first, 8, "ZDEM")) {
    return "a ZDoom demo, which this tool does not read";
  }
  if (length >= 7 && holds(first, 0, eternity_signature)) {
    return "an Eternity Engine demo, which this tool does not read";
  }
  if (length >= 4 && holds(first, 0, "PK\x03\x04")) {
    return "a zip archive: extract the demo first";
  }
  return std::nullopt;
}

// The file, and where the footer it was made with stands.
struct DemoCase {
  FakeDemoFile file;
  std::optional<std::uint64_t> footer_marker;
  std::uint64_t zeros_after_footer = 0;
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
  const std::uint64_t room = held < largest_length ? largest_length - held : 0;
  switch (input.length_mode) {
    case LengthMode::held:
      demo.file.length = held;
      break;
    case LengthMode::a_little_more:
      demo.file.length = held + input.number % 65536;
      break;
    case LengthMode::large:
      demo.file.length = held + input.number % (room + 1);
      break;
    case LengthMode::footer: {
      // The end marker at the start of a tic, then the footer and some zeros, all within the
      // largest length; after a DSDA prefix, the marker it stores is made that one.
      demo.file.tail = footer_bytes(input);
      demo.zeros_after_footer = (input.number >> 32) & 0xFFFF;
      demo.file.tail.resize(demo.file.tail.size() + demo.zeros_after_footer);
      const FirstBytes first = first_bytes(demo.file);
      const std::optional<ModelHeader> header = model_header(first);
      const ModelHeader layout = header ? *header : unclaimed_header();
      const std::uint64_t size = tic_size(first, layout);
      const std::uint64_t from = layout.layout.records_from;
      const std::uint64_t space = largest_length - from - demo.file.tail.size();
      const std::uint64_t marker = from + (input.number & 0xFFFFFFFF) % (space / size + 1) * size;
      if (demo.file.head.size() > marker) demo.file.head.resize(static_cast<std::size_t>(marker));
      if (layout.layout.stored_marker) {
        if (demo.file.head.size() < 12) demo.file.head.resize(12);
        for (int i = 0; i < 4; ++i) {
          demo.file.head[static_cast<std::size_t>(8 + i)] =
              static_cast<std::uint8_t>(marker >> (24 - 8 * i));
        }
      }
      demo.file.length = marker + demo.file.tail.size();
      demo.footer_marker = marker;
      break;
    }
  }
  return demo;
}

std::int64_t divide_rounding_half_even(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t quotient = numerator / denominator;
  if (numerator % denominator != 0 && numerator < 0) quotient -= 1;
  const std::int64_t twice_remainder = 2 * (numerator - quotient * denominator);
  if (twice_remainder > denominator || (twice_remainder == denominator && quotient % 2 != 0)) {
    quotient += 1;
  }
  return quotient;
}

std::string signed_text(std::int64_t value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

// What the report of a demo must say of its length, worked out here on its own.
struct ExpectedReport {
  std::int64_t tics = 0;
  std::vector<std::string> warnings;
};

ExpectedReport expected_report(const FakeDemoFile& file, const ModelHeader& header,
                               std::int64_t players, const fuzzing::ModelEnd& end) {
  ExpectedReport expected;
  const std::uint64_t from = header.layout.records_from;
  if (file.length < from) {
    // No record is there, and so no marker ends them.
    expected.warnings.emplace_back("the file ends inside its header");
    if (header.layout.recognised) {
      expected.warnings.emplace_back("no end marker: the demo may be cut short");
    }
    return expected;
  }
  const auto size = static_cast<std::int64_t>(header.layout.record_size) * players;
  // The engines play the whole tics before a marker at the start of a record.
  const auto played = [&] { return static_cast<std::int64_t>(*end.marker - from) / size; };
  const bool read_past = end.marker && !end.footer && *end.marker + 1 < file.length;
  if (header.stored_tics) {
    expected.tics = static_cast<std::int64_t>(*header.stored_tics);
  } else if (end.marker && !read_past) {
    expected.tics = played();
  } else {
    expected.tics = std::max<std::int64_t>(
        0, divide_rounding_half_even(static_cast<std::int64_t>(file.length - from) - 1, size));
  }
  if (!header.layout.recognised) return expected;
  if (!end.marker) {
    expected.warnings.emplace_back("no end marker: the demo may be cut short");
  } else if (read_past && !header.stored_tics) {
    expected.warnings.push_back("the engines stop at the end marker after " +
                                std::to_string(played()) + " tics");
  }
  return expected;
}

std::string duration_line(std::int64_t tics) {
  const std::int64_t seconds = divide_rounding_half_even(tics, 35);
  const std::int64_t rest = (seconds % 60 + 60) % 60;
  const std::int64_t minutes = (seconds - rest) / 60;
  return "Duration    :" + signed_text(tics) + " (Game Tics)," + signed_text(minutes) + ":" +
         static_cast<char>('0' + rest / 10) + static_cast<char>('0' + rest % 10) + " (Minutes)\r\n";
}

void check_report(const std::string& output, const ExpectedReport& expected) {
  require(output.find(duration_line(expected.tics)) != std::string::npos,
          "the duration line differs from the tics the engines play or the length gives");
  constexpr std::string_view label = "\r\nWarning     : ";
  for (const std::string& warning : expected.warnings) {
    require(output.find(std::string(label) + warning + "\r\n") != std::string::npos,
            "a warning of the end of the records or the header is missing");
  }
  const auto warned = [&](std::string_view start) {
    return std::any_of(expected.warnings.begin(), expected.warnings.end(),
                       [&](const std::string& warning) { return warning.starts_with(start); });
  };
  for (const std::string_view start :
       {"the file ends inside its header", "no end marker", "the engines stop at the end marker"}) {
    require(
        warned(start) || output.find(std::string(label) + std::string(start)) == std::string::npos,
        "a warning of the end of the records or the header that does not hold");
  }
}

// The Format line: a recognised header's, when its format names itself or the footer's command
// line gives a complevel; its complevel is the footer's, else the format's own. A short one is
// checked, so that the line is not wrapped.
void check_format_line(const std::string& output, const ModelHeader& header,
                       const std::optional<fuzzing::ModelFooter>& footer) {
  constexpr std::string_view label = "\r\nFormat      : ";
  const std::size_t start = output.find(label);
  const std::optional<std::string> footer_complevel =
      header.layout.recognised && footer && footer->command_line
          ? fuzzing::model_complevel(*footer->command_line)
          : std::nullopt;
  if (!header.layout.recognised || (!header.named && !footer_complevel)) {
    require(start == std::string::npos, "a Format line for a format that does not name itself");
    return;
  }
  require(start != std::string::npos, "no Format line for a format that names itself");
  const std::string line = output.substr(start + 2, output.find("\r\n", start + 2) - start - 2);
  const std::optional<std::string> complevel = footer_complevel ? footer_complevel
                                               : header.complevel
                                                   ? std::optional<std::string>(*header.complevel)
                                                   : std::nullopt;
  if (!complevel) {
    require(line.find(", complevel ") == std::string::npos,
            "a complevel on the Format line that neither the footer nor the format gives");
  } else if (complevel->size() <= 20) {
    require(line.ends_with(", complevel " + *complevel),
            "the Format line's complevel differs from the footer's or the format's");
  }
}

// The version bytes read as the 13-byte header with 4-byte tics (Doom 1.4 .. 1.10, and every
// version no family claims below 200); the other families have layouts of their own.
bool thirteen_byte_header(const Bytes& held) {
  const int version = held.empty() ? 0 : held[0];
  return (version >= 5 && version <= 110) || (version >= 112 && version < 200);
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
  const FirstBytes first = first_bytes(demo.file);
  const std::optional<ModelHeader> header = model_header(first);
  const std::int64_t players = header ? players_present(first, *header) : 0;
  const fuzzing::ModelEnd end =
      header ? model_records_end(demo.file, header->layout) : fuzzing::ModelEnd{};
  // The footer the file was made with is found, unless a marker before it ends the records.
  if (header && demo.footer_marker && end.marker == demo.footer_marker) {
    const bool pwad = input->footer_shape == FooterShape::empty_pwad ||
                      input->footer_shape == FooterShape::pwad_command_line;
    const bool text = input->footer_shape == FooterShape::text && header->layout.recognised &&
                      demo.zeros_after_footer == 0;
    require(!(pwad || text) || end.footer, "the model missed a footer");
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

  // A plain report that no failing call disturbs fails exactly for a file that is no demo.
  std::optional<std::string_view> refusal = foreign_reason(first, demo.file.length);
  if (!refusal && demo.file.length == 0) refusal = "an empty file, not a demo";
  if (!refusal && header && players == 0) {
    refusal = demo.file.length < header->layout.records_from ? "the file ends inside its header"
                                                             : "no player present in the header";
  }
  // A file that begins as a zip archive is read as one: the archive's own tests and fuzz target
  // hold what the first form makes of it.
  const bool archive = refusal && *refusal == "a zip archive: extract the demo first";
  if (header && !input->warp && !input->view && !files.failed_call && !archive) {
    require(status == (refusal ? 1 : 0), "a plain report that fails or succeeds against the model");
    require(!refusal || diagnostics.text.ends_with(": " + std::string(*refusal) + "\n"),
            "a refusal for another reason than the model's");
  }
  const int width = input->width > 0 ? input->width : 80;
  if (status == 0 && header && !refusal && width >= 80) {
    check_report(sink.text, expected_report(demo.file, *header, players, end));
    check_format_line(sink.text, *header, end.footer);
  }
  return 0;
}
