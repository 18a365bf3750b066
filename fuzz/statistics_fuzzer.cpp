// The input statistics and the tic lines of a random demo file (the input is the whole file):
// what the records add up to must fit the file, and every line printed must keep its shape. A file
// in memory reads whole: the only reading that fails is of a file that is no demo by its first
// bytes (a WAD, a zip archive, another engine's demo), which is refused before its records.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/stats_report.hpp"
#include "console/tic_lines.hpp"
#include "demo/foreign_file.hpp"
#include "output_checks.hpp"
#include "support/memory_files.hpp"
#include "support/string_sink.hpp"

namespace {

using namespace veldrix;
using fuzzing::require;

constexpr std::size_t label_width = 12;

std::unique_ptr<platform::OpenFile> open_demo(testing::MemoryFiles& files) {
  Outcome<std::unique_ptr<platform::OpenFile>> file =
      files.open_file("D.LMP", platform::OpenMode::read_only);
  require(file.ok(), "the file in memory does not open");
  return std::move(*file);
}

// A file in memory reads whole: none of its reads fail.
template <class Value>
Value read(Outcome<Value> outcome) {
  require(outcome.ok(), "a read of the file in memory failed");
  return std::move(*outcome);
}

void check_figures(const stats::DemoStatistics& statistics, const testing::Bytes& file) {
  require(statistics.players.size() <= demo::player_slots, "more players than slots");
  if (statistics.marker) {
    require(*statistics.marker < file.size() && file[*statistics.marker] == 0x80,
            "the marker is no marker byte");
  }
  for (const stats::PlayerStatistics& player : statistics.players) {
    require(player.tics == statistics.tics, "a player with another tic count");
    require(player.moving_tics <= player.tics, "more moving tics than tics");
    require(player.sr40 + player.sr45 + player.sr50 <= player.moving_tics,
            "more strafe-runs than moving tics");
    require(stats::total(player.turn) <= player.tics, "more turning tics than tics");
    for (const stats::Presses* presses : {&player.use, &player.fire, &player.weapon}) {
      require(presses->one_tic <= presses->presses && 2 * presses->presses <= player.tics + 1,
              "presses that do not fit the tics");
    }
    if (const auto percent = stats::percent_of_moving(player, player.sr50)) {
      require(*percent <= 100, "a share above 100%");
    }
  }
}

void check_lines(std::string_view text, bool labelled) {
  require(fuzzing::line_ends_are_pairs(text), "a line end that is no CR LF pair");
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    const std::string_view line = text.substr(at, end - at);
    if (labelled) {
      require(line.empty() || (line.size() > label_width && line[label_width] == ':'),
              "a statistics line without its label");
    } else {
      require(line.size() >= 25 && line[6] == ' ', "a tic line out of its columns");
    }
    at = end + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing::MemoryFiles files;
  files.files["D.LMP"].assign(data, data + size);
  const testing::Bytes& file = files.files["D.LMP"];

  demo::HeaderBytes header{};
  std::copy_n(file.begin(), std::min(file.size(), header.size()), header.begin());
  const std::optional<FailureKind> foreign = demo::foreign_file_kind(header, file.size());
  Outcome<stats::DemoStatistics> reading = stats::read_demo_statistics(*open_demo(files));
  if (foreign) {
    require(!reading.ok() && reading.failure().kind == *foreign,
            "a file that is no demo read as one");
    return 0;
  }
  const stats::DemoStatistics statistics = read(std::move(reading));
  check_figures(statistics, file);
  testing::StringSink report;
  {
    console::ConsoleWriter writer(console::Destination::stream, 80, report);
    console::print_statistics(writer, statistics);
  }
  check_lines(report.text, true);

  testing::StringSink lines;
  demo::TicRecordsEnd end;
  {
    console::ConsoleWriter writer(console::Destination::stream, 80, lines);
    end = read(console::print_tic_lines(writer, *open_demo(files)));
  }
  require(end.tics == statistics.tics && end.marker == statistics.marker,
          "the tic lines end elsewhere than the statistics");
  check_lines(lines.text, false);
  const auto line_count =
      static_cast<std::uint64_t>(std::count(lines.text.begin(), lines.text.end(), '\n'));
  require(line_count == end.tics * statistics.players.size(), "a tic line for each record");
  return 0;
}
