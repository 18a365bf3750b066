// The real binary's --json: every format fixture against what the engines said of it, a folder in
// which some files fail, names that no JSON reader or terminal should get raw, and the exact bytes
// of one object. Every line a run prints is also appended to the file VELDRIX_JSON_CAPTURE names,
// when it is set, so that the schema check (schema_check.py) validates every object seen here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "e2e/process.hpp"
#include "support/demo_builder.hpp"
#include "support/engine_table.hpp"
#include "support/expected_output.hpp"
#include "support/footer_builder.hpp"

namespace veldrix::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path format_fixtures = VELDRIX_FORMAT_FIXTURES;
const fs::path stats_fixtures = VELDRIX_STATS_FIXTURES;

const std::vector<std::string> demo_keys = {
    "file",      "member", "size",       "format",      "game",       "episode",    "map",
    "map_name",  "skill",  "deathmatch", "respawn",     "fast",       "nomonsters", "players",
    "viewer",    "tics",   "seconds",    "tics_played", "end_marker", "footer",     "signature",
    "mouselook", "input",  "warnings",   "playback"};

struct JsonRun {
  int status = -1;
  std::string output;
  std::string errors;
  std::vector<Json> objects;  // one for each line, in order
};

void keep_for_the_schema_check(const std::string& output) {
  const char* capture = std::getenv("VELDRIX_JSON_CAPTURE");
  if (capture != nullptr && *capture != '\0') {
    std::ofstream(capture, std::ios::binary | std::ios::app) << output;
  }
}

// veldrix --json with the names, run in folder: every line of its output must be a JSON object
// that ends in a line feed alone.
JsonRun run_json(std::vector<std::string> names, const fs::path& folder) {
  names.insert(names.begin(), "--json");
  const RunResult result = run_veldrix(names, {.directory = folder, .run_as = {}});
  keep_for_the_schema_check(result.output);
  JsonRun run{result.status, result.output, result.errors, {}};
  EXPECT_TRUE(result.output.empty() || result.output.ends_with('\n'));
  EXPECT_EQ(result.output.find('\r'), std::string::npos);
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    Json object = Json::parse(line, nullptr, false);
    EXPECT_TRUE(object.is_object()) << line;
    run.objects.push_back(std::move(object));
  }
  return run;
}

std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

Json engine_game(int episode, int map) {
  if (episode > 1) return "Doom";
  return map > 9 ? "Doom 2" : "Doom, or Doom 2";
}

// The format's name and prefix as the table's veldrix:format column gives them ("DSDA, X").
std::pair<std::string, Json> shown_format(std::string text) {
  for (const std::string prefix : {"DSDA", "UMAPINFO"}) {
    if (text.starts_with(prefix + ", ")) return {text.substr(prefix.size() + 2), prefix};
  }
  return {text, nullptr};
}

class JsonFormats : public ::testing::TestWithParam<EngineRow> {};

TEST_P(JsonFormats, EveryFieldIsWhatTheEngineSaid) {
  const EngineRow& row = GetParam();
  const std::string& name = row.at("file");
  const JsonRun run = run_json({name}, format_fixtures);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  ASSERT_EQ(run.objects.size(), 1u);
  const Json& demo = run.objects[0];
  ASSERT_EQ(keys_of(demo), demo_keys);
  EXPECT_EQ(demo.at("file"), name);
  EXPECT_EQ(demo.at("size"), fs::file_size(format_fixtures / name));

  // The format: the table's Format line, and the complevel the engine played at.
  const Json& format = demo.at("format");
  const bool doom_1_2 = row.at("veldrix:version") == "none";
  EXPECT_EQ(format.at("version"), doom_1_2 ? Json() : Json(std::stoi(row.at("veldrix:version"))));
  const std::string& command_line = row.at("veldrix:command_line");
  const bool footer_complevel = command_line.find("-complevel ") != std::string::npos;
  const std::string& word = row.at("veldrix:complevel_word");
  if (row.at("veldrix:format") == "-") {
    // Doom 1.4 to 1.10 with no complevel in a footer: the format cannot say which it is.
    EXPECT_TRUE(format.at("name").is_string());
    EXPECT_EQ(format.at("complevel"), nullptr);
    EXPECT_EQ(format.at("complevel_source"), nullptr);
  } else {
    const auto [family, prefix] = shown_format(row.at("veldrix:format"));
    EXPECT_EQ(format.at("name"), family);
    EXPECT_EQ(format.at("prefix"), prefix);
    EXPECT_EQ(format.at("complevel"),
              word != "-" ? Json(word) : Json(std::stoi(row.at("complevel"))));
    EXPECT_EQ(format.at("complevel_source"), footer_complevel ? "footer" : "header");
  }

  // The game as the engine started it.
  const int episode = std::stoi(row.at("episode"));
  const int map = std::stoi(row.at("map"));
  EXPECT_EQ(demo.at("game"), engine_game(episode, map));
  EXPECT_EQ(demo.at("episode"), episode);
  EXPECT_EQ(demo.at("map"), map);
  EXPECT_EQ(demo.at("skill"), std::stoi(row.at("skill")));
  EXPECT_EQ(demo.at("nomonsters"), row.at("nomonsters") != "0");
  EXPECT_EQ(demo.at("respawn"), row.at("respawn") != "0");
  EXPECT_EQ(demo.at("fast"), row.at("fast") != "0");
  // Every fixture is played without deathmatch; a Doom 1.2 header stores neither it nor a viewer.
  EXPECT_EQ(demo.at("deathmatch"), doom_1_2 ? Json() : Json(false));
  EXPECT_EQ(demo.at("viewer"), doom_1_2 ? Json() : Json(std::stoi(row.at("veldrix:viewer"))));
  const Json& players = demo.at("players");
  EXPECT_EQ(players.size(), std::stoul(row.at("players")));
  if (!doom_1_2) {
    EXPECT_NE(std::find(players.begin(), players.end(), demo.at("viewer")), players.end());
  }

  const int tics = std::stoi(row.at("tics"));
  EXPECT_EQ(demo.at("tics"), tics);
  EXPECT_NEAR(demo.at("seconds").get<double>(), std::round(tics * 100.0 / 35) / 100, 1e-9);
  EXPECT_EQ(demo.at("end_marker"), true);

  // The footer's texts as stored, and the IWAD the engine played on.
  const std::string& port = row.at("veldrix:recorded_by");
  const Json& footer = demo.at("footer");
  if (port == "-" && command_line == "-") {
    EXPECT_EQ(footer, nullptr);
    EXPECT_EQ(demo.at("signature"), nullptr);
  } else {
    EXPECT_EQ(footer.at("kind"), port.starts_with("Woof 10.") ? "text" : "pwad");
    EXPECT_EQ(footer.at("port"), port == "-" ? Json() : Json(port));
    EXPECT_EQ(footer.at("command_line"), command_line);
    EXPECT_EQ(footer.at("iwad"), row.at("iwad"));
    EXPECT_EQ(footer.at("complevel"),
              !footer_complevel ? Json() : Json(word != "-" ? word : row.at("complevel")));
    const Json& lumps = footer.at("lumps");
    const bool signed_demo = std::find(lumps.begin(), lumps.end(), "FEATURES") != lumps.end();
    EXPECT_EQ(signed_demo, port.starts_with("dsda-doom"));
    const Json signature = {{"features", Json::array()}, {"valid", true}};
    EXPECT_EQ(demo.at("signature"), signed_demo ? signature : Json());
  }

  const Json& input = demo.at("input");
  ASSERT_EQ(input.size(), players.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    EXPECT_EQ(input[i].at("player"), players[i]);
    EXPECT_EQ(input[i].at("tics"), tics);
  }
  EXPECT_EQ(demo.at("warnings"), Json::array());
}

std::string fixture_name(const ::testing::TestParamInfo<EngineRow>& info) {
  return fs::path(info.param.at("file")).stem().string();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JsonFormats,
                         ::testing::ValuesIn(read_engine_table(format_fixtures /
                                                               "engine_values.tsv")),
                         fixture_name);

// What the fixtures do not hold, built byte for byte: a header no family claims, a demo cut short,
// and a footer that names PWADs and patches, signs with features that do not verify and names
// its port in a byte that is no UTF-8.
TEST(JsonLines, BuiltDemosTheFixturesDoNotCover) {
  const ScratchFolder folder;
  write_file(folder.path() / "UNKNOWN.LMP", demo_file({150, 2, 1, 7, 0, 0, 0, 0, 0, 1}, 3));
  std::string cut = demo_file({109, 2, 1, 7, 0, 0, 0, 0, 0, 1}, 3);
  cut.pop_back();
  write_file(folder.path() / "CUT.LMP", cut);
  const std::string command_line =
      "-iwad \"C:\\My WADs\\doom2.wad\" -file \"a b.wad\" c.wad -deh d.deh -complevel 007 -skill 4";
  write_file(folder.path() / "FOOTER.LMP",
             demo_file({109, 2, 1, 7, 0, 0, 0, 0, 0, 1}, 3) +
                 pwad_footer({{"FEATURES", "Pausing, Crosshair\n0x00-" + std::string(32, '0')},
                              {"PORTNAME", "port \xe9"},
                              {"CMDLINE", command_line}}));
  const JsonRun run = run_json({"UNKNOWN", "CUT", "FOOTER"}, folder.path());
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.objects.size(), 3u);

  const Json& unknown = run.objects[0];
  EXPECT_EQ(unknown.at("format"), Json::parse(R"({"name":null,"version":150,"prefix":null,)"
                                              R"("complevel":null,"complevel_source":null})"));
  EXPECT_EQ(unknown.at("deathmatch"), nullptr);
  EXPECT_EQ(unknown.at("viewer"), 0);
  EXPECT_EQ(unknown.at("tics"), 3);

  const Json& cut_short = run.objects[1];
  EXPECT_EQ(cut_short.at("end_marker"), false);
  EXPECT_EQ(cut_short.at("warnings"), Json::array({"no end marker: the demo may be cut short"}));

  const Json& signed_demo = run.objects[2];
  EXPECT_EQ(signed_demo.at("format").at("complevel"), 7);
  EXPECT_EQ(signed_demo.at("format").at("complevel_source"), "footer");
  EXPECT_EQ(
      signed_demo.at("footer"),
      Json::parse(R"({"kind":"pwad","port":"port \u00e9","command_line":)" +
                  Json(command_line).dump() +
                  R"(,"iwad":"C:\\My WADs\\doom2.wad","files":["a b.wad","c.wad"],)"
                  R"("deh":["d.deh"],"complevel":"7","options":["-complevel","007","-skill","4"],)"
                  R"("lumps":["FEATURES","PORTNAME","CMDLINE"]})"));
  EXPECT_EQ(signed_demo.at("signature"),
            Json::parse(R"({"features":["Pausing","Crosshair"],"valid":false})"));
  EXPECT_NE(run.output.find(R"("port":"port \u00e9")"), std::string::npos);
}

// A folder stands for the demos below it, in byte order; dsda-doom's verdict on each signature,
// and its turbo, stroller and tic count, are what the objects say.
TEST(JsonLines, StatisticsOfAFolderAreWhatDsdaDoomSaid) {
  const std::vector<EngineRow> rows = read_engine_table(stats_fixtures / "engine_values.tsv");
  const JsonRun run = run_json({"."}, stats_fixtures);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.objects.size(), rows.size());
  for (std::size_t i = 1; i < run.objects.size(); ++i) {
    EXPECT_LT(run.objects[i - 1].at("file").get<std::string>(),
              run.objects[i].at("file").get<std::string>());
  }
  for (const EngineRow& row : rows) {
    SCOPED_TRACE(row.at("file"));
    const auto demo = std::find_if(run.objects.begin(), run.objects.end(), [&](const Json& o) {
      return o.at("file") == "./" + row.at("file");
    });
    ASSERT_NE(demo, run.objects.end());
    const std::string& verdict = row.at("signature");
    EXPECT_EQ(demo->at("signature").is_null(), verdict == "0");
    if (verdict != "0") {
      EXPECT_EQ(demo->at("signature").at("valid"), verdict == "1");
    }
    const Json& player = demo->at("input").at(0);
    EXPECT_EQ(player.at("turbo"), row.at("turbo") == "1");
    EXPECT_EQ(player.at("stroller"), row.at("stroller") == "1");
    EXPECT_EQ(player.at("tics"), std::stoi(row.at("tics")));
  }
}

// The objects of a folder in which a WAD and an empty file stand among demos, then a name that
// names nothing: each file that fails gets its diagnostic and an object with its reason alone,
// and the others are whole. The run fails.
TEST(JsonLines, FilesThatFailGetTheirReasonAndTheOthersGoOn) {
  const ScratchFolder folder;
  fs::create_directories(folder.path() / "demos/sub");
  fs::copy_file(fs::path(VELDRIX_EXAMPLES) / "FD1DEMO1.LMP", folder.path() / "demos/A.LMP");
  write_file(folder.path() / "demos/B.LMP", "PWAD" + std::string(8, '\0'));
  write_file(folder.path() / "demos/EMPTY.lmp", "");
  fs::copy_file(format_fixtures / "CL9.LMP", folder.path() / "demos/sub/C.LMP");

  const JsonRun run = run_json({"demos", "missing", "demos/sub/C"}, folder.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors,
            "veldrix: DEMOS/B.LMP: a WAD file, not a demo\n"
            "veldrix: DEMOS/EMPTY.LMP: an empty file, not a demo\n"
            "veldrix: MISSING.LMP: No such file or directory\n");
  ASSERT_EQ(run.objects.size(), 6u);
  std::istringstream lines(run.output);
  std::vector<std::string> line(6);
  for (std::string& text : line) std::getline(lines, text);
  EXPECT_EQ(line[1], R"({"file":"demos/B.LMP","member":null,"error":"a WAD file, not a demo"})");
  EXPECT_EQ(line[2],
            R"({"file":"demos/EMPTY.lmp","member":null,"error":"an empty file, not a demo"})");
  // Nothing opened: the name as typed.
  EXPECT_EQ(line[4], R"({"file":"missing","member":null,"error":"No such file or directory"})");
  const std::pair<std::size_t, std::string> demos[] = {
      {0, "demos/A.LMP"}, {3, "demos/sub/C.LMP"}, {5, "demos/sub/C.LMP"}};
  for (const auto& [at, file] : demos) {
    EXPECT_EQ(keys_of(run.objects[at]), demo_keys);
    EXPECT_EQ(run.objects[at].at("file"), file);
  }
  EXPECT_EQ(run.objects[0].at("tics"), 1531);
  EXPECT_EQ(run.objects[3], run.objects[5]);

  Json alone = run_json({"CL9.LMP"}, format_fixtures).objects.at(0);
  alone["file"] = "demos/sub/C.LMP";
  EXPECT_EQ(run.objects[3], alone);
}

// A name with blanks and UTF-8 in it passes as it is.
TEST(JsonLines, NamesWithBlanksAndUtf8PassAsTheyAre) {
  const ScratchFolder folder;
  const std::string name = "my d\xc3\xa9mo 2.lmp";
  fs::copy_file(format_fixtures / "CL9.LMP", folder.path() / name);
  const JsonRun run = run_json({name}, folder.path());
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.objects.size(), 1u);
  EXPECT_TRUE(run.output.starts_with("{\"file\":\"" + name + "\",\"member\":null,\"size\":663,"));
  EXPECT_EQ(run.objects[0].at("file"), name);
}

// A name found ignoring case is the spelling stored on disk. Windows, whose file system ignores
// case, opens the name as given: .ci/windows leaves this case out.
TEST(JsonLines, NameFoundIgnoringCaseIsTheStoredSpelling) {
  const ScratchFolder folder;
  fs::create_directories(folder.path() / "Demos");
  fs::copy_file(format_fixtures / "CL9.LMP", folder.path() / "Demos/cl9.Lmp");
  const JsonRun run = run_json({"demos/CL9"}, folder.path());
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.objects.size(), 1u);
  EXPECT_EQ(run.objects[0].at("file"), "Demos/cl9.Lmp");
}

// Windows file names hold no '"' and are UTF-16, so no such name reaches the Windows build:
// .ci/windows leaves this case out.
TEST(JsonLines, QuotesControlsAndBytesThatAreNoUtf8AreEscaped) {
  const ScratchFolder folder;
  fs::copy_file(format_fixtures / "CL9.LMP", folder.path() / "a b\"c\xe9.LMP");
  const JsonRun run = run_json({"a b\"c\xe9.LMP", "x\x01y"}, folder.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "veldrix: X^AY.LMP: No such file or directory\n");
  ASSERT_EQ(run.objects.size(), 2u);
  EXPECT_TRUE(run.output.starts_with(R"({"file":"a b\"c\u00e9.LMP","member":null,"size":663,)"));
  EXPECT_EQ(run.objects[0].at("file"), "a b\"c\xc3\xa9.LMP");  // é, the Latin-1 reading of 0xE9
  EXPECT_TRUE(run.output.ends_with(
      "\n{\"file\":\"x\\u0001y\",\"member\":null,\"error\":\"No such file or directory\"}\n"));
}

// The exact bytes of one object: the keys in their order, no blank outside a string, a lone LF.
TEST(JsonLines, ObjectOfADsdaDoomDemoByteForByte) {
  const JsonRun run = run_json({"CL9"}, format_fixtures);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(
      run.output,
      R"({"file":"CL9.LMP","member":null,"size":663,"format":{"name":"Boom 2.02","version":202,"prefix":null,)"
      R"("complevel":9,"complevel_source":"header"},"game":"Doom, or Doom 2","episode":1,"map":3,)"
      R"("map_name":null,"skill":4,"deathmatch":false,"respawn":false,"fast":false,)"
      R"("nomonsters":false,"players":[0],"viewer":0,"tics":94,"seconds":2.69,"tics_played":94,)"
      R"("end_marker":true,)"
      R"("footer":{"kind":"pwad","port":"dsda-doom 0.25.6","command_line":"-iwad \"freedoom2.wad\"",)"
      R"("iwad":"freedoom2.wad","files":[],"deh":[],"complevel":null,"options":[],)"
      R"("lumps":["FEATURES","PORTNAME","CMDLINE"]},"signature":{"features":[],"valid":true},)"
      R"("mouselook":{"lump":false,"look_actions":false},"input":[{"player":0,"tics":94,)"
      R"("moving_tics":0,"sr40":0,"sr45":0,"sr50":0,"sr40_percent":null,"sr45_percent":null,)"
      R"("sr50_percent":null,"turbo":false,"stroller":true,"sr50_turns":0,)"
      R"("use":{"presses":0,"one_tic":0},"fire":{"presses":0,"one_tic":0},)"
      R"("weapon":{"presses":0,"one_tic":0},"turn_average":null,"turn_deviation":null,)"
      R"("one_tic_turns":{},"sudden_turn_starts":{},"sudden_turn_ends":{},"bad_straferun":{},)"
      R"("bad_straferun_cost":0.0,"pauses":0,"saves":{},"loads":0,"restarts":0,"joins":0,)"
      R"("actions":null,"run":{},"strafe":{},"turn":{}}],"warnings":[],"playback":null})"
      "\n");
}

// --json prints objects only: beside --stats or --tics it is refused with the usage screen.
TEST(JsonLines, NotBesideTheOtherOptions) {
  for (const char* other : {"--stats", "--TICS"}) {
    const RunResult result =
        run_veldrix({"--json", other, "CL9"}, {.directory = format_fixtures, .run_as = {}});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, usage_screen);
    EXPECT_EQ(result.errors, "veldrix: --json: cannot be given with --stats or --tics\n");
  }
}

}  // namespace
}  // namespace veldrix::testing
