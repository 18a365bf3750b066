// The real binary on demos of every format, made by an engine or built by hand
// (fixtures/README.md): each report line against what dsda-doom said when it played the demo
// (fixtures/engine_values.tsv), and the few lines the engine cannot tell against the table's
// veldrix: columns.
#include <gtest/gtest.h>

#include <array>

#include "e2e/process.hpp"
#include "support/engine_table.hpp"
#include "support/expected_output.hpp"

namespace veldrix::testing {
namespace {

namespace fs = std::filesystem;

const fs::path fixtures = VELDRIX_FORMAT_FIXTURES;

using Row = EngineRow;

// A row of the table, shown by its file name in test names and failures.
struct Fixture {
  Row row;
  friend void PrintTo(const Fixture& fixture, std::ostream* out) { *out << fixture.row.at("file"); }
};

std::vector<Fixture> engine_values() {
  std::vector<Fixture> rows;
  for (Row& row : read_engine_table(fixtures / "engine_values.tsv")) rows.push_back({row});
  return rows;
}

std::string yes_no(const std::string& engine_flag) {
  return engine_flag == "0" ? "No" : "Yes";
}

std::string game(int episode, int map) {
  if (episode > 1) return "Doom";
  return map > 9 ? "Doom 2" : "Doom, or Doom 2";
}

std::string duration(int tics) {
  const int seconds = (tics * 2 + 35) / 70;  // tics / 35, rounded
  const std::string ss = std::to_string(seconds % 60);
  return std::to_string(tics) + " (Game Tics), " + std::to_string(seconds / 60) + ":" +
         (ss.size() < 2 ? "0" : "") + ss + " (Minutes)";
}

// The report veldrix prints for the fixture of this row.
std::string expected_report(const Row& row) {
  static constexpr std::array<const char*, 5> skills = {"I'm Too Young To Die.",
                                                        "Hey, Not Too Rough.", "Hurt Me Plenty.",
                                                        "Ultra-Violence.", "Nightmare!"};
  static constexpr std::array<const char*, 4> colours = {"Green", "Indigo", "Brown", "Red"};
  const int skill = std::stoi(row.at("skill"));
  const int viewer = std::stoi(row.at("veldrix:viewer"));
  std::string lines =
      "File Name   : " + row.at("file") + ",   Version      : " + row.at("veldrix:version") + "\n" +
      "Game        : " + game(std::stoi(row.at("episode")), std::stoi(row.at("map"))) + "\n" +
      "Episode     : " + row.at("episode") + " \n" + "Mission     : " + row.at("map") + " \n" +
      "Skill Level : " + std::to_string(skill) + " - " + skills.at(skill - 1) + "\n" +
      "-NoMonsters : " + yes_no(row.at("nomonsters")) + "\n" +
      "-Respawn    : " + yes_no(row.at("respawn")) + "\n" +
      "-Fast       : " + yes_no(row.at("fast")) + "\n" + "# of Players: " + row.at("players") +
      " \n" + "Perspective : " + std::to_string(viewer + 1) + " - " + colours.at(viewer) + "\n" +
      "Duration    : " + duration(std::stoi(row.at("tics"))) + "\n";
  // Every fixture is played without deathmatch, so several players make a cooperative game.
  if (std::stoi(row.at("players")) >= 2) lines += "Game mode   : Cooperative\n";
  if (row.at("veldrix:format") != "-") {
    // A footer's word complevel ("vanilla") shows as written; otherwise the engine's number.
    const std::string& word = row.at("veldrix:complevel_word");
    lines += "Format      : " + row.at("veldrix:format") + ", complevel " +
             (word != "-" ? word : row.at("complevel")) + "\n";
  }
  if (row.at("veldrix:recorded_by") != "-") {
    lines += "Recorded by : " + row.at("veldrix:recorded_by") + "\n";
  }
  if (row.at("veldrix:command_line") != "-") {
    lines += "Command line: " + row.at("veldrix:command_line") + "\n";
  }
  return crlf(lines) + trailer;
}

class FormatReport : public ::testing::TestWithParam<Fixture> {};

TEST_P(FormatReport, EveryLineIsWhatTheEngineSaid) {
  const Row& row = GetParam().row;
  const std::string name = row.at("file");
  const ScratchFolder folder;
  fs::copy_file(fixtures / name, folder.path() / name);
  const std::string before = read_file(folder.path() / name);

  const RunResult result =
      run_veldrix({fs::path(name).stem().string()}, {.directory = folder.path(), .run_as = {}});

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, expected_report(row));
  EXPECT_EQ(read_file(folder.path() / name), before);
}

std::string test_name(const ::testing::TestParamInfo<Fixture>& info) {
  return fs::path(info.param.row.at("file")).stem().string();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FormatReport, ::testing::ValuesIn(engine_values()), test_name);

}  // namespace
}  // namespace veldrix::testing
