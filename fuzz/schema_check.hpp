// A JSON Schema (draft 2020-12) validator for the keywords docs/veldrix-demo.schema.json uses, so
// that the fuzz targets check each --json line against the schema itself. A schema holding any
// other keyword, or a keyword in a form this validator does not read, aborts at load time: a new
// keyword in the schema must be taught here before a fuzz run can pass.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace veldrix::fuzzing {

// Why a value is refused: where (a JSON pointer into the value) and the keyword's complaint.
struct Refusal {
  std::string at;
  std::string reason;
};

class SchemaCheck {
 public:
  // Aborts on a keyword it does not know, a $ref other than "#/$defs/NAME" or to a name the
  // schema does not define, or a pattern std::regex does not take.
  explicit SchemaCheck(nlohmann::json schema);

  // The first reason the schema refuses value for; nothing when it takes it.
  std::optional<Refusal> refusal(const nlohmann::json& value) const;
  bool accepts(const nlohmann::json& value) const { return !refusal(value); }

 private:
  std::optional<Refusal> check(const nlohmann::json& value, const nlohmann::json& schema,
                               const std::string& at) const;
  const nlohmann::json& referenced(const nlohmann::json& ref) const;
  void learn(const nlohmann::json& schema, const std::string& at);

  nlohmann::json schema_;
  std::map<std::string, std::regex> patterns_;
};

// The schema file, read and checked; aborts when it cannot be read.
SchemaCheck load_schema_check(const std::filesystem::path& path);

// Parses one line of --json (without its line feed) as JSON; nothing when it is no JSON, or has
// a key twice in one object or a number no double holds, which JSON readers take differently.
std::optional<nlohmann::json> parsed_line(std::string_view line);

// Output is JSON Lines the schema takes: each line ends in a lone line feed and holds one value
// the schema takes. Aborts, naming the line and the refusal, otherwise. The values in order.
std::vector<nlohmann::json> require_schema_lines(const SchemaCheck& check, std::string_view output);

}  // namespace veldrix::fuzzing
