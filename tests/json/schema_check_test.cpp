// The schema check the fuzz targets run on every --json line: it takes the objects the real binary
// prints for fixtures that between them reach every part of the schema, and refuses copies of
// them damaged in one place each, as python3-jsonschema does for the same lines.
#include "schema_check.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "e2e/process.hpp"

namespace veldrix::fuzzing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const SchemaCheck& schema_check() {
  static const SchemaCheck check = load_schema_check(VELDRIX_SCHEMA_FILE);
  return check;
}

// The fixtures: a DSDA prefix with its signature and actions, a text footer whose complevel is a
// word, two players and no complevel, Doom 1.2's nulls, tables of turns and straferuns, a
// UMAPINFO map name; and a name that names nothing.
const std::vector<std::pair<std::string, fs::path>> fixtures = {
    {"actions", fs::path(VELDRIX_STATS_FIXTURES) / "ACTIONS.LMP"},
    {"text_footer", fs::path(VELDRIX_FORMAT_FIXTURES) / "WVANFAST.LMP"},
    {"two_players", fs::path(VELDRIX_FORMAT_FIXTURES) / "MP13.LMP"},
    {"doom_1_2", fs::path(VELDRIX_FORMAT_FIXTURES) / "DOOM12.LMP"},
    {"tables", fs::path(VELDRIX_STATS_FIXTURES) / "TURBO.LMP"},
    {"map_name", fs::path(VELDRIX_FORMAT_FIXTURES) / "UMAPINFO.LMP"},
    {"failure", "no such demo"},
};

// The object of each fixture, from one run of the real binary.
const std::map<std::string, Json>& printed() {
  static const std::map<std::string, Json> objects = [] {
    std::vector<std::string> arguments = {"--json"};
    for (const auto& [name, path] : fixtures) arguments.push_back(path.string());
    const testing::RunResult run = testing::run_veldrix(arguments);
    EXPECT_EQ(run.status, 1) << run.errors;
    const std::vector<Json> lines = require_schema_lines(schema_check(), run.output);
    std::map<std::string, Json> by_name;
    for (std::size_t i = 0; i < lines.size() && i < fixtures.size(); ++i) {
      by_name[fixtures[i].first] = lines[i];
    }
    EXPECT_EQ(lines.size(), fixtures.size());
    return by_name;
  }();
  return objects;
}

TEST(SchemaCheck, TakesWhatTheBinaryPrints) {
  ASSERT_EQ(printed().size(), fixtures.size());
  for (const auto& [name, object] : printed()) {
    const std::optional<Refusal> refusal = schema_check().refusal(object);
    EXPECT_FALSE(refusal) << name << " at " << refusal->at << ": " << refusal->reason;
  }
  EXPECT_TRUE(printed().at("failure").contains("error"));
  EXPECT_FALSE(printed().at("actions")["input"][0]["actions"].is_null());
  EXPECT_EQ(printed().at("text_footer")["footer"]["kind"], "text");
}

struct Damage {
  const char* fixture;
  const char* patch;  // a JSON Patch (RFC 6902) that makes the copy
  bool taken;
};

const std::vector<Damage> damages = {
    // What the key check let through: the bounds.
    {"actions", R"([{"op": "replace", "path": "/tics", "value": -1}])", false},
    {"actions", R"([{"op": "replace", "path": "/seconds", "value": -0.03}])", false},
    {"actions", R"([{"op": "replace", "path": "/skill", "value": 257}])", false},
    {"actions", R"([{"op": "replace", "path": "/input/0/sr40_percent", "value": 101}])", false},
    {"actions", R"([{"op": "replace", "path": "/input/0/actions/jumps", "value": -2}])", false},
    // Keys: missing, extra, in a failure and in a nested object.
    {"actions", R"([{"op": "remove", "path": "/warnings"}])", false},
    {"actions", R"([{"op": "add", "path": "/extra", "value": 1}])", false},
    {"actions", R"([{"op": "add", "path": "/mouselook/extra", "value": true}])", false},
    {"failure", R"([{"op": "add", "path": "/tics", "value": 0}])", false},
    {"failure", R"([{"op": "remove", "path": "/error"}])", false},
    // Types, the enums, minLength.
    {"actions", R"([{"op": "replace", "path": "/size", "value": "1226"}])", false},
    {"actions", R"([{"op": "replace", "path": "/signature/valid", "value": 1}])", false},
    {"actions", R"([{"op": "replace", "path": "/game", "value": "Heretic"}])", false},
    {"actions", R"([{"op": "replace", "path": "/format/prefix", "value": "dsda"}])", false},
    {"failure", R"([{"op": "replace", "path": "/error", "value": ""}])", false},
    // The players' list.
    {"two_players", R"([{"op": "replace", "path": "/players", "value": [1, 1]}])", false},
    {"two_players", R"([{"op": "replace", "path": "/players", "value": []}])", false},
    {"two_players", R"([{"op": "replace", "path": "/players", "value": [1, 4]}])", false},
    {"two_players", R"([{"op": "replace", "path": "/players", "value": [0, 1, 2, 3, 0]}])", false},
    {"two_players", R"([{"op": "copy", "from": "/input/0", "path": "/input/-"},
                        {"op": "copy", "from": "/input/0", "path": "/input/-"},
                        {"op": "copy", "from": "/input/0", "path": "/input/-"}])",
     false},
    // oneOf: none of the alternatives, or the one that is not an object.
    {"actions", R"([{"op": "replace", "path": "/viewer", "value": 1.5}])", false},
    {"actions", R"([{"op": "replace", "path": "/format/complevel", "value": -1}])", false},
    {"actions", R"([{"op": "replace", "path": "/footer", "value": {}}])", false},
    {"doom_1_2", R"([{"op": "replace", "path": "/viewer", "value": 256}])", false},
    // The format's if/then/else and allOf.
    {"actions", R"([{"op": "replace", "path": "/format/complevel", "value": "21"}])", false},
    {"actions", R"([{"op": "replace", "path": "/format/complevel", "value": null}])", false},
    {"two_players", R"([{"op": "replace", "path": "/format/complevel", "value": 9}])", false},
    {"actions", R"([{"op": "replace", "path": "/format/name", "value": null}])", false},
    // Patterns and propertyNames.
    {"text_footer", R"([{"op": "replace", "path": "/footer/complevel", "value": "007"}])", false},
    {"text_footer", R"([{"op": "replace", "path": "/format/complevel", "value": "Boom"}])", false},
    {"tables", R"([{"op": "add", "path": "/input/0/run/01", "value": 3}])", false},
    {"tables", R"([{"op": "add", "path": "/input/0/turn/1000", "value": 3}])", false},
    {"tables", R"([{"op": "add", "path": "/input/0/turn/99", "value": 0}])", false},
    // Changes the schema takes.
    {"actions", R"([{"op": "replace", "path": "/size", "value": 1226.0}])", true},
    {"actions", R"([{"op": "replace", "path": "/viewer", "value": null}])", true},
    {"map_name", R"([{"op": "replace", "path": "/map_name", "value": "MAP01"}])", true},
    {"tables", R"([{"op": "add", "path": "/input/0/turn/999", "value": 1}])", true},
    {"text_footer",
     R"([{"op": "replace", "path": "/format/complevel", "value": "123456789012345678901234567890"}])",
     true},
};

Json damaged(const Damage& damage) {
  return printed().at(damage.fixture).patch(Json::parse(damage.patch));
}

TEST(SchemaCheck, RefusesExactlyTheDamagedCopies) {
  for (const Damage& damage : damages) {
    const std::optional<Refusal> refusal = schema_check().refusal(damaged(damage));
    EXPECT_EQ(!refusal, damage.taken)
        << damage.fixture << " " << damage.patch
        << (refusal ? " refused at " + refusal->at + ": " + refusal->reason : " taken");
  }
}

TEST(SchemaCheck, MatchesAPatternOnAVeryLongString) {
  const std::string long_number = "1" + std::string(100000, '0');
  // A complevel too long for 64 bits is kept as the footer wrote it: no length limit.
  Json object = printed().at("text_footer");
  object["format"]["complevel"] = long_number;
  object["format"]["complevel_source"] = "footer";
  object["footer"]["complevel"] = long_number;
  EXPECT_TRUE(schema_check().accepts(object));
  object["footer"]["complevel"] = long_number + "x";
  EXPECT_FALSE(schema_check().accepts(object));
}

// The same verdicts from python3-jsonschema, on every line above.
TEST(SchemaCheck, AgreesWithPythonJsonschema) {
  const testing::ScratchFolder scratch;
  const fs::path lines = scratch.path() / "lines";
  const fs::path verdicts = scratch.path() / "verdicts";
  std::string text;
  std::string ours;
  for (const auto& [name, object] : printed()) {
    text += object.dump() + "\n";
    ours += schema_check().accepts(object) ? "1\n" : "0\n";
  }
  for (const Damage& damage : damages) {
    const Json copy = damaged(damage);
    text += copy.dump() + "\n";
    ours += schema_check().accepts(copy) ? "1\n" : "0\n";
  }
  testing::write_file(lines, text);
  const std::string command = std::string("'") + VELDRIX_SCHEMA_PYTHON + "' '" +
                              VELDRIX_SCHEMA_VERDICTS + "' '" + VELDRIX_SCHEMA_FILE + "' '" +
                              lines.string() + "' > '" + verdicts.string() + "'";
  const int status = std::system(command.c_str());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no python3-jsonschema";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  EXPECT_EQ(testing::read_file(verdicts), ours);
}

TEST(SchemaCheck, ReadsALineAsJsonReadersAgreeOnIt) {
  EXPECT_TRUE(parsed_line(R"({"file":"a","error":"b"})"));
  EXPECT_TRUE(parsed_line(R"({"a":{"x":1},"b":{"x":2}})"));  // the same key in two objects
  EXPECT_FALSE(parsed_line(R"({"file":"a","error":"b","error":"c"})"));
  EXPECT_FALSE(parsed_line(R"({"a":{"x":1,"x":2}})"));
  EXPECT_FALSE(parsed_line(R"({"seconds":1e400})"));
  EXPECT_FALSE(parsed_line("{\"file\":\"\xff\"}"));
  EXPECT_FALSE(parsed_line(R"({"file":"a"} {"file":"b"})"));
}

using SchemaCheckDeathTest = ::testing::Test;

TEST_F(SchemaCheckDeathTest, AbortsOnALineTheSchemaRefuses) {
  EXPECT_DEATH(require_schema_lines(schema_check(),
                                    "{\"file\":\"a\",\"member\":null,\"error\":\"b\"}\n{}\n"),
               "the schema refuses line 2");
  EXPECT_DEATH(
      require_schema_lines(schema_check(), "{\"file\":\"a\",\"member\":null,\"error\":\"b\"}\r\n"),
      "a carriage return on line 1");
  EXPECT_DEATH(
      require_schema_lines(schema_check(), "{\"file\":\"a\",\"member\":null,\"error\":\"b\"}"),
      "do not end in a line feed");
}

TEST_F(SchemaCheckDeathTest, AbortsOnASchemaItCannotRead) {
  const std::pair<const char*, const char*> schemas[] = {
      {R"({"type": "string", "format": "date"})", "the keyword format, which"},
      {R"({"properties": {"a": {"maxLength": 3}}})", "the keyword maxLength, which"},
      {R"({"oneOf": [{"$ref": "#/definitions/a"}]})", "a .ref to no"},
      {R"({"$ref": "#/$defs/b", "$defs": {"a": true}})", "a .ref to no"},
      {R"({"minimum": "0"})", "a minimum that is no number"},
      {R"({"type": "int"})", "a type that is no JSON type"},
      {R"({"pattern": "(["})", "a pattern std::regex does not take"},
  };
  for (const auto& [schema, reason] : schemas) {
    EXPECT_DEATH(SchemaCheck{Json::parse(schema)}, reason) << schema;
  }
}

}  // namespace
}  // namespace veldrix::fuzzing
