// Whole --json runs on a random demo file (the input is the whole file): whatever the file, the
// output is one line of JSON that nlohmann reads back (valid UTF-8 included, no key twice) and
// docs/veldrix-demo.schema.json takes; the object of a demo when the run succeeds, the failure's
// when it fails and tells why.
#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/driver.hpp"
#include "output_checks.hpp"
#include "schema_check.hpp"
#include "support/memory_files.hpp"
#include "support/string_sink.hpp"

namespace {

using namespace veldrix;
using fuzzing::require;
using Json = nlohmann::json;

const fuzzing::SchemaCheck& schema_check() {
  static const fuzzing::SchemaCheck check = fuzzing::load_schema_check(VELDRIX_SCHEMA_FILE);
  return check;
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
  require(std::count(text.begin(), text.end(), '\n') == 1, "not one line");
  const Json object = fuzzing::require_schema_lines(schema_check(), text).front();
  if (status == 0) {
    require(object.contains("input") && errors.text.empty(), "a demo's object without its input");
    require(object["input"].size() == object["players"].size(), "input for another player count");
  } else {
    require(
        status == 1 && object.size() == 3 && object.contains("error") && object.contains("member"),
        "a failed run whose object is no failure's");
    require(errors.text.starts_with("veldrix: D.LMP: "), "a failure without its diagnostic");
  }
  return 0;
}
