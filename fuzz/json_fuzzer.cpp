// Whole --json runs on a random demo file (the input is the whole file): whatever the file, the
// output is one line of JSON that nlohmann reads back (valid UTF-8 included), an object with every
// key docs/veldrix-demo.schema.json requires, at every depth, and no key it does not name; the
// object of a demo when the run succeeds, the failure's when it fails and tells why.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/driver.hpp"
#include "output_checks.hpp"
#include "support/memory_files.hpp"
#include "support/string_sink.hpp"

namespace {

using namespace veldrix;
using fuzzing::require;
using Json = nlohmann::json;

const Json& schema() {
  static const Json loaded = [] {
    std::ifstream file(VELDRIX_SCHEMA_FILE);
    return Json::parse(std::string(std::istreambuf_iterator<char>(file), {}));
  }();
  return loaded;
}

// The node a "$ref" points to, "#/$defs/NAME"; the node itself when it has none.
const Json& resolved(const Json& node) {
  if (!node.contains("$ref")) return node;
  const std::string ref = node["$ref"];
  return schema()["$defs"][ref.substr(ref.rfind('/') + 1)];
}

bool has_required_keys(const Json& value, const Json& node) {
  if (!node.contains("required")) return true;
  return std::all_of(node["required"].begin(), node["required"].end(),
                     [&](const Json& key) { return value.contains(key.get<std::string>()); });
}

// Objects and arrays only: the keys each object must have and may have, down to the leaves.
void check_keys(const Json& value, const Json& node_or_ref) {
  const Json& node = resolved(node_or_ref);
  if (node.contains("oneOf")) {
    for (const Json& alternative : node["oneOf"]) {
      const Json& choice = resolved(alternative);
      const bool object_choice = choice.value("type", "") == "object";
      if (value.is_object() && object_choice && has_required_keys(value, choice)) {
        check_keys(value, choice);
        return;
      }
    }
    require(!value.is_object(), "an object that no alternative of the schema takes");
    return;
  }
  if (value.is_object()) {
    require(has_required_keys(value, node), "an object without a key the schema requires");
    if (!node.contains("properties")) return;
    for (const auto& [key, member] : value.items()) {
      require(node["properties"].contains(key) || node.value("additionalProperties", true),
              "a key the schema does not name");
      if (node["properties"].contains(key)) check_keys(member, node["properties"][key]);
    }
  } else if (value.is_array() && node.contains("items")) {
    for (const Json& element : value) check_keys(element, node["items"]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing::MemoryFiles files;
  files.files["D.LMP"].assign(data, data + size);
  testing::StringSink output;
  testing::StringSink errors;
  int status = -1;
  {
    console::ConsoleWriter console(console::Destination::stream, 80, output);
    const std::vector<std::string> arguments = {"--json", "D.LMP"};
    status = app::run_arguments(arguments, console, files, errors);
  }
  const std::string& text = output.text;
  require(!text.empty() && text.back() == '\n' && std::count(text.begin(), text.end(), '\n') == 1,
          "not one line ending in a line feed");
  const Json object = Json::parse(text, nullptr, false);
  require(object.is_object(), "a line that is no JSON object");
  check_keys(object, schema());
  if (status == 0) {
    require(object.contains("input") && errors.text.empty(), "a demo's object without its input");
    require(object["input"].size() == object["players"].size(), "input for another player count");
  } else {
    require(status == 1 && object.size() == 2 && object.contains("error"),
            "a failed run whose object is no failure's");
    require(errors.text.starts_with("veldrix: D.LMP: "), "a failure without its diagnostic");
  }
  return 0;
}
