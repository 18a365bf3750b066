// The engine as referee: for every fixture recorded by dsda-doom and Woof, and every copy whose map
// byte was moved on, VELDRIX's figures agree with what dsda-doom's -analysis said of the same file
// (fixtures/engine_values.tsv; fixtures/README.md tells how each was made).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system_files.hpp"
#include "stats/demo_statistics.hpp"
#include "support/outcomes.hpp"

namespace veldrix::stats {
namespace {

using Row = std::map<std::string, std::string>;

std::vector<Row> engine_values() {
  std::ifstream table(std::string(VELDRIX_STATS_FIXTURES) + "/engine_values.tsv");
  std::vector<std::string> columns;
  std::vector<Row> rows;
  for (std::string line; std::getline(table, line);) {
    std::vector<std::string> cells;
    std::istringstream split(line);
    for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
    if (columns.empty()) {
      columns = cells;
      continue;
    }
    Row row;
    for (std::size_t i = 0; i < columns.size() && i < cells.size(); ++i) row[columns[i]] = cells[i];
    rows.push_back(row);
  }
  return rows;
}

std::string engine_signature(SignatureVerdict verdict) {
  switch (verdict) {
    case SignatureVerdict::valid:
      return "1";
    case SignatureVerdict::invalid:
      return "-1";
    case SignatureVerdict::none:
      break;
  }
  return "0";
}

TEST(EngineVerdicts, SignatureTurboStrollerAndTicsAgreeWithDsdaDoom) {
  const std::vector<Row> rows = engine_values();
  ASSERT_EQ(rows.size(), 18u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.at("file"));
    const std::unique_ptr<platform::OpenFile> file =
        testing::value_of(platform::system_files().open_file(
            std::string(VELDRIX_STATS_FIXTURES) + "/" + row.at("file"),
            platform::OpenMode::read_only));
    const DemoStatistics statistics = testing::value_of(read_demo_statistics(*file));
    ASSERT_FALSE(statistics.players.empty());
    const auto any = [&](bool PlayerStatistics::*fact) {
      return std::any_of(statistics.players.begin(), statistics.players.end(),
                         [&](const PlayerStatistics& player) { return player.*fact; });
    };
    const auto all = [&](bool PlayerStatistics::*fact) {
      return std::all_of(statistics.players.begin(), statistics.players.end(),
                         [&](const PlayerStatistics& player) { return player.*fact; });
    };
    EXPECT_EQ(engine_signature(statistics.signature.verdict), row.at("signature"));
    EXPECT_EQ(any(&PlayerStatistics::turbo) ? "1" : "0", row.at("turbo"));
    // The engine's stroller needs a pacifist too; ours is the input's part alone.
    if (row.at("pacifist") == "1") {
      EXPECT_EQ(all(&PlayerStatistics::stroller) ? "1" : "0", row.at("stroller"));
    }
    EXPECT_EQ(std::to_string(statistics.tics), row.at("tics"));
  }
}

}  // namespace
}  // namespace veldrix::stats
