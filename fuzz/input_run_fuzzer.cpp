// Whole runs of the second form on random demo files: --stats, --tics or both before one to three
// names, the files named one by one or through the folder that holds them, sometimes a name that
// is missing and sometimes a read that fails. Input layout:
//   byte 0     bit 0 --stats, bit 1 --tics (neither: --stats), bit 2 the files in a folder named
//              in their place, bit 3 a missing name after them, bit 4 the names in small letters
//              without their extension, bit 5 a failing read, bit 6 the same names with --json
//   byte 1     the number of files, 1 + byte % 3
//   byte 2     the number of the read (from 0, over the whole run) that fails
//   the rest   the files: each but the last as a 2-byte little-endian length and that many bytes
//              (fewer when the input ends), the last one everything left
// Every demo must print as it prints alone, in the order named, and a failing one its note in its
// place; what --stats prints before the figures is the first form's report; and where the fuzzer
// can read the records itself (the 13-byte header of Doom 1.4 to 1.10 and of longtics), the tic
// lines and the figures must say what the records hold. With --json, the same names give one
// line for each demo that the schema takes, a failure's object where that demo failed, for the
// same reason.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/driver.hpp"
#include "output_checks.hpp"
#include "schema_check.hpp"
#include "support/expected_output.hpp"
#include "support/memory_files.hpp"
#include "support/string_sink.hpp"

namespace {

using namespace veldrix;
using fuzzing::require;
using testing::Bytes;

constexpr std::size_t settings_size = 3;
constexpr std::string_view note_label = "Error       : ";
constexpr std::string_view missing_note =
    "Error       : MISSING.LMP: No such file or directory\r\n";
constexpr std::string_view read_failure = "Input/output error";

struct RunInput {
  bool stats = false;
  bool tics = false;
  bool in_folder = false;
  bool missing_name = false;
  bool small_letters = false;
  bool json = false;
  std::optional<std::size_t> failing_read;
  std::vector<Bytes> files;
};

std::optional<RunInput> parse(const std::uint8_t* data, std::size_t size) {
  if (size < settings_size) return std::nullopt;
  RunInput input;
  const std::uint8_t flags = data[0];
  input.stats = (flags & 0x01) != 0 || (flags & 0x02) == 0;
  input.tics = (flags & 0x02) != 0;
  input.in_folder = (flags & 0x04) != 0;
  input.missing_name = (flags & 0x08) != 0;
  input.small_letters = (flags & 0x10) != 0;
  input.json = (flags & 0x40) != 0;
  if ((flags & 0x20) != 0) input.failing_read = data[2];
  const std::size_t count = 1 + data[1] % 3;
  std::size_t at = settings_size;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t length = size - at;
    if (i + 1 < count) {
      const std::size_t stated =
          at + 2 <= size ? std::size_t{data[at]} | std::size_t{data[at + 1]} << 8 : 0;
      at = std::min(at + 2, size);
      length = std::min(stated, size - at);
    }
    input.files.emplace_back(data + at, data + at + length);
    at += length;
  }
  return input;
}

// The name of file i as stored, and as the command line gives it when the files are named.
std::string stored_name(const RunInput& input, std::size_t i) {
  return std::string(input.in_folder ? "D/" : "") + "F" + std::to_string(i) + ".LMP";
}

std::string given_name(const RunInput& input, std::size_t i) {
  return input.small_letters && !input.in_folder ? "f" + std::to_string(i) : stored_name(input, i);
}

std::vector<std::string> options_of(const RunInput& input) {
  std::vector<std::string> options;
  if (input.stats) options.emplace_back("--stats");
  if (input.tics) options.emplace_back("--tics");
  return options;
}

struct RunOutput {
  int status = -1;
  std::string output;
  std::string diagnostics;
};

// What a run prints and tells, on a stream 80 columns wide.
template <typename Run>
RunOutput captured(const Run& run_on) {
  RunOutput run;
  testing::StringSink sink;
  testing::StringSink diagnostics;
  {
    console::ConsoleWriter console(console::Destination::stream, 80, sink);
    run.status = run_on(console, diagnostics);
  }
  run.output = sink.text;
  run.diagnostics = diagnostics.text;
  return run;
}

RunOutput run_second_form(const std::vector<std::string>& arguments, testing::MemoryFiles& files) {
  const RunOutput run = captured([&](console::ConsoleWriter& console, console::ByteSink& told) {
    return app::run_arguments(arguments, console, files, told);
  });
  require(run.status == 0 || run.status == 1, "an exit status other than 0 or 1");
  require(files.open_count() == 0, "a file left open at the end of the run");
  require(fuzzing::line_ends_are_pairs(run.output), "a lone carriage return or line feed");
  return run;
}

RunOutput run_first_form(const std::string& name, testing::MemoryFiles& files) {
  return captured([&](console::ConsoleWriter& console, console::ByteSink& told) {
    return app::run(name, console, files, told);
  });
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::uint64_t player_blocks(std::string_view figures) {
  const std::vector<std::string_view> lines = lines_of(figures);
  return static_cast<std::uint64_t>(
      std::count_if(lines.begin(), lines.end(),
                    [](std::string_view line) { return line.starts_with("Player      : "); }));
}

// The number after a label, in the first line that starts with it; nothing without such a line.
std::optional<std::int64_t> labelled_number(std::string_view text, std::string_view label) {
  for (const std::string_view line : lines_of(text)) {
    if (line.starts_with(label)) return std::stoll(std::string(line.substr(label.size())));
  }
  return std::nullopt;
}

// The records of a demo with the 13-byte header of Doom 1.4 to 1.10 or longtics, read here on
// their own: they end where a present player's record would start with 0x80, or with the last
// whole tic.
struct ModelRecord {
  std::uint64_t tic = 0;
  int player = 0;
  int forward = 0;
  int side = 0;
  int turn = 0;  // as stored: the byte, or longtics' 16-bit turn
};

struct ModelDemo {
  std::vector<int> players;  // the present slots
  std::size_t record_size = 4;
  std::vector<ModelRecord> records;
  std::uint64_t tics = 0;
  std::optional<std::size_t> marker;
};

std::optional<ModelDemo> model_demo(const Bytes& file) {
  if (file.size() < 13 || file[0] < 104 || file[0] > 111) return std::nullopt;
  ModelDemo demo;
  for (int slot = 0; slot < 4; ++slot) {
    if (file[9 + static_cast<std::size_t>(slot)] == 1) demo.players.push_back(slot);
  }
  if (demo.players.empty()) return std::nullopt;
  const bool longtics = file[0] == 111;
  demo.record_size = longtics ? 5 : 4;
  std::size_t at = 13;
  while (true) {
    std::vector<ModelRecord> tic;
    for (const int slot : demo.players) {
      if (at < file.size() && file[at] == 0x80) {
        demo.marker = at;
        return demo;
      }
      if (at + demo.record_size > file.size()) return demo;
      ModelRecord record;
      record.tic = demo.tics;
      record.player = slot;
      record.forward = static_cast<std::int8_t>(file[at]);
      record.side = static_cast<std::int8_t>(file[at + 1]);
      record.turn = longtics ? static_cast<std::int16_t>(file[at + 2] | file[at + 3] << 8)
                             : static_cast<std::int8_t>(file[at + 2]);
      tic.push_back(record);
      at += demo.record_size;
    }
    demo.records.insert(demo.records.end(), tic.begin(), tic.end());
    ++demo.tics;
  }
}

std::string field(std::int64_t value, std::size_t width) {
  std::string text = (value < 0 ? "" : " ") + std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// The tic lines say what the records hold: the tic, the player and the three moves in their
// columns, the buttons after them.
void check_tic_lines(std::string_view text, const ModelDemo& demo) {
  const std::vector<std::string_view> lines = lines_of(text);
  require(lines.size() == demo.records.size(), "not one tic line for each record");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ModelRecord& r = demo.records[i];
    const std::string columns = field(static_cast<std::int64_t>(r.tic) + 1, 6) +
                                field(r.player + 1, 2) + field(r.forward, 5) + field(r.side, 5) +
                                field(r.turn, 7);
    require(lines[i].starts_with(columns) &&
                (lines[i].size() == columns.size() || lines[i][columns.size()] == ' '),
            "a tic line that differs from its record");
  }
}

// The figures say what the records hold: each player's tics, moving tics and turbo.
void check_figures(std::string_view text, const ModelDemo& demo) {
  require(player_blocks(text) == demo.players.size(), "not one block of figures for each player");
  std::uint64_t moving = 0;
  bool turbo = false;
  const int first = demo.players.front();
  for (const ModelRecord& r : demo.records) {
    if (r.player != first) continue;
    moving += r.forward != 0 || r.side != 0 ? 1 : 0;
    turbo = turbo || std::abs(r.forward) > 50 || std::abs(r.side) > 50;
  }
  require(labelled_number(text, "Tics        :") == static_cast<std::int64_t>(demo.tics),
          "the first player's tics differ from the records");
  require(labelled_number(text, "Moving tics :") == static_cast<std::int64_t>(moving),
          "the first player's moving tics differ from the records");
  require(text.find(turbo ? "\r\nTurbo       : Yes\r\n" : "\r\nTurbo       : No\r\n") !=
              std::string_view::npos,
          "the first player's turbo differs from the records");
}

std::string without_trailer(const std::string& output) {
  require(output.ends_with(testing::trailer), "a --stats run that does not end in the trailer");
  return output.substr(0, output.size() - testing::trailer.size());
}

// One demo named alone: what it prints is its part of a longer run.
struct Section {
  std::string text;        // the output less the trailer
  std::string diagnostic;  // what it tells on standard error
  std::string shown;       // the name as the output shows it
  bool failed = false;
};

// The figures and the tic lines of a demo that --stats and --tics both print: the tic lines
// follow the figures after an empty line, and they hold no empty line.
void check_both(std::string_view after_report, const std::optional<ModelDemo>& model) {
  const std::size_t parting = after_report.rfind("\r\n\r\n");
  require(parting != std::string_view::npos, "no empty line before the tic lines");
  const std::string_view figures = after_report.substr(0, parting + 2);
  const std::string_view tic_lines = after_report.substr(parting + 4);
  const std::uint64_t players = player_blocks(figures);
  const std::optional<std::int64_t> tics = labelled_number(figures, "Tics        :");
  const auto lines = static_cast<std::uint64_t>(lines_of(tic_lines).size());
  require(tics && lines == static_cast<std::uint64_t>(*tics) * players,
          "the tic lines are not the tics times the players");
  if (model) {
    check_figures(figures, *model);
    check_tic_lines(tic_lines, *model);
  }
}

// Its checks: a failure is the note alone and the first form fails on the file the same way;
// --stats starts with the first form's report; the figures and the tic lines agree with each
// other, and with the records where the fuzzer reads them.
Section alone(const RunInput& input, std::size_t i, testing::MemoryFiles& files) {
  std::vector<std::string> arguments = options_of(input);
  arguments.push_back(given_name(input, i));
  const RunOutput run = run_second_form(arguments, files);
  const RunOutput first = run_first_form(given_name(input, i), files);
  Section section;
  section.text = input.stats ? without_trailer(run.output) : run.output;
  section.diagnostic = run.diagnostics;
  section.shown = stored_name(input, i);  // in capitals already
  section.failed = run.status == 1;

  if (section.failed) {
    const std::string told = "veldrix: " + section.shown + ": ";
    require(run.diagnostics.starts_with(told) && run.diagnostics.ends_with("\n") &&
                std::count(run.diagnostics.begin(), run.diagnostics.end(), '\n') == 1,
            "a failing demo that does not tell one diagnostic under its name");
    const std::string reason =
        run.diagnostics.substr(told.size(), run.diagnostics.size() - told.size() - 1);
    require(section.text == std::string(note_label) + section.shown + ": " + reason + "\r\n",
            "a failing demo that prints more than its note");
    require(first.status == 1 && first.diagnostics == run.diagnostics,
            "the first form does not fail on the demo the same way");
    return section;
  }
  require(run.diagnostics.empty(), "a diagnostic from a run that did not fail");
  require(first.status == 0, "the first form fails on a demo the second form reads");
  const std::optional<ModelDemo> model = model_demo(files.files.at(stored_name(input, i)));
  if (!input.stats) {
    if (model) check_tic_lines(section.text, *model);
    return section;
  }
  const std::string report = without_trailer(first.output);
  require(section.text.starts_with(report + "\r\n"), "the report differs from the first form's");
  const std::string_view after_report = std::string_view(section.text).substr(report.size() + 2);
  if (input.tics) {
    check_both(after_report, model);
  } else if (model) {
    check_figures(after_report, *model);
  }
  // A demo whose last byte is the marker, after its last whole tic: the playing time of its
  // length is the tics its records count.
  const std::size_t length = files.files.at(stored_name(input, i)).size();
  if (model && model->marker && *model->marker + 1 == length &&
      *model->marker == 13 + model->tics * model->players.size() * model->record_size) {
    require(labelled_number(report, "Duration    :") == static_cast<std::int64_t>(model->tics),
            "the playing time differs from the records");
  }
  return section;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) {
    if (&text != texts.data()) all += "\r\n";
    all += text;
  }
  return all;
}

// A run in which one read failed: the demo being read then is noted in its place, after what
// --tics had printed of it before; --stats alone prints nothing of it but the note. Every other
// demo is as before.
void check_failed_read(const RunOutput& failed, const RunInput& input,
                       const std::vector<std::string>& texts, const std::vector<Section>& sections,
                       const std::string& missing_diagnostic) {
  for (std::size_t j = 0; j < sections.size(); ++j) {
    std::string diagnostics;
    for (std::size_t k = 0; k < sections.size(); ++k) {
      diagnostics += k == j
                         ? "veldrix: " + sections[k].shown + ": " + std::string(read_failure) + "\n"
                         : sections[k].diagnostic;
    }
    diagnostics += missing_diagnostic;
    if (failed.diagnostics != diagnostics) continue;
    require(failed.status == 1, "a failed read that does not fail the run");
    const std::string head =
        joined({texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(j)}) +
        (j > 0 ? "\r\n" : "");
    std::string tail;
    for (std::size_t k = j + 1; k < texts.size(); ++k) tail += "\r\n" + texts[k];
    if (input.stats) tail += testing::trailer;
    const std::string& output = failed.output;
    require(output.size() >= head.size() + tail.size() && output.starts_with(head) &&
                output.ends_with(tail),
            "a failed read that changes what the other demos print");
    const std::string middle =
        output.substr(head.size(), output.size() - head.size() - tail.size());
    const std::string note =
        std::string(note_label) + sections[j].shown + ": " + std::string(read_failure) + "\r\n";
    require(middle.ends_with(note), "a failed read without its note");
    const std::string printed = middle.substr(0, middle.size() - note.size());
    require(texts[j].starts_with(printed) && (printed.empty() || printed.ends_with("\r\n")),
            "a failed read after something its demo does not print");
    require(input.tics || printed.empty(),
            "a failed read after part of the demo's report and figures were printed");
    return;
  }
  require(false, "a failed read that does not fail one demo");
}

const fuzzing::SchemaCheck& schema_check() {
  static const fuzzing::SchemaCheck check = fuzzing::load_schema_check(VELDRIX_SCHEMA_FILE);
  return check;
}

// The reason a diagnostic line tells, after the program's name and the file's.
std::string told_reason(std::string_view diagnostic) {
  const std::size_t after_name = diagnostic.find(": ", diagnostic.find(": ") + 2);
  return std::string(diagnostic.substr(after_name + 2, diagnostic.size() - after_name - 3));
}

// --json over the same names: JSON Lines the schema takes, one line for each demo in the order
// the other form showed them, a failure's object exactly where a demo failed and with the reason
// it told, and the same diagnostics.
void check_json_run(std::vector<std::string> names, const std::vector<Section>& sections,
                    bool missing_name, const RunOutput& whole, testing::MemoryFiles& files) {
  names.insert(names.begin(), "--json");
  // Its lines end in a line feed alone, which the schema check sees to.
  const RunOutput json = captured([&](console::ConsoleWriter& console, console::ByteSink& told) {
    return app::run_arguments(names, console, files, told);
  });
  require(files.open_count() == 0, "a file left open at the end of the run");
  require(json.diagnostics == whole.diagnostics && json.status == whole.status,
          "--json tells otherwise than the other form");
  const std::vector<nlohmann::json> lines =
      fuzzing::require_schema_lines(schema_check(), json.output);
  require(lines.size() == sections.size() + (missing_name ? 1 : 0),
          "--json prints a line count other than the demos'");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool failed = i < sections.size() ? sections[i].failed : true;
    require(lines[i].contains("error") == failed, "--json fails where the other form does not");
    if (!failed) continue;
    const std::string reason =
        i < sections.size() ? told_reason(sections[i].diagnostic) : "No such file or directory";
    require(lines[i]["error"] == reason, "--json's failure gives another reason");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<RunInput> input = parse(data, size);
  if (!input) return 0;
  // A named file that begins as a zip archive stands for the demos inside it; one a folder lists
  // does so only by a .zip name, so the two readings of such bytes differ by design.
  if (input->in_folder) {
    for (const Bytes& file : input->files) {
      if (file.size() >= 4 && file[0] == 'P' && file[1] == 'K' && file[2] == 3 && file[3] == 4) {
        return 0;
      }
    }
  }
  testing::MemoryFiles files;
  for (std::size_t i = 0; i < input->files.size(); ++i) {
    files.files[stored_name(*input, i)] = input->files[i];
  }
  // A file in the folder that is no demo file by its name.
  if (input->in_folder) files.files["D/NOTES.TXT"] = input->files.front();
  const std::map<std::string, Bytes> before = files.files;

  std::vector<Section> sections;
  for (std::size_t i = 0; i < input->files.size(); ++i) sections.push_back(alone(*input, i, files));

  std::vector<std::string> names;
  if (input->in_folder) {
    names.emplace_back("D");
  } else {
    for (std::size_t i = 0; i < input->files.size(); ++i) names.push_back(given_name(*input, i));
  }
  if (input->missing_name) names.emplace_back("MISSING");
  std::vector<std::string> arguments = options_of(*input);
  arguments.insert(arguments.end(), names.begin(), names.end());

  // Several demos with no report: each one's tic lines under its name.
  const bool named_tics =
      input->tics && !input->stats && input->files.size() + (input->missing_name ? 1 : 0) > 1;
  std::vector<std::string> texts;
  std::string diagnostics;
  for (const Section& section : sections) {
    texts.push_back(named_tics && !section.failed
                        ? "File Name   : " + section.shown + "\r\n" + section.text
                        : section.text);
    diagnostics += section.diagnostic;
  }
  const std::string missing_diagnostic =
      input->missing_name ? "veldrix: MISSING.LMP: No such file or directory\n" : "";
  std::vector<std::string> all_texts = texts;
  if (input->missing_name) all_texts.emplace_back(missing_note);
  const std::string expected = joined(all_texts) + (input->stats ? testing::trailer : "");

  const RunOutput whole = run_second_form(arguments, files);
  require(whole.output == expected, "a demo prints otherwise than alone, or out of its order");
  require(whole.diagnostics == diagnostics + missing_diagnostic,
          "the diagnostics differ from the demos' own, in their order");
  require(whole.status == (whole.diagnostics.empty() ? 0 : 1),
          "the exit status does not say whether a demo failed");

  if (input->failing_read) {
    files.reads = 0;
    files.failing_read = input->failing_read;
    const RunOutput failed = run_second_form(arguments, files);
    files.failing_read.reset();
    if (failed.diagnostics == whole.diagnostics) {
      require(failed.output == whole.output, "a read past the last one changed the output");
    } else {
      check_failed_read(failed, *input, all_texts, sections, missing_diagnostic);
    }
  }
  if (input->json) check_json_run(names, sections, input->missing_name, whole, files);
  require(files.files == before && files.writes == 0, "the second form changed a file");
  return 0;
}
