/*
 * Loads a JSON Schema once and then holds parsed values against it. Construction walks the whole
 * schema in learn, which checks the form of each keyword and compiles the patterns; check relies
 * on that and reads keywords without testing their form again. It walks value and schema together,
 * carries a JSON pointer to the current value for the message, and gives back the first refusal
 * found. Printed output comes in through require_schema_lines, which parses each line with
 * parsed_line, where repeated keys can still be seen, before it asks the schema.
 */
#include "schema_check.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "output_checks.hpp"

namespace veldrix::fuzzing {
namespace {

using Json = nlohmann::json;

constexpr std::string_view draft_2020_12 = "https://json-schema.org/draft/2020-12/schema";
// What follows this prefix in a $ref is looked up in $defs as it stands.
constexpr std::string_view defs_prefix = "#/$defs/";
// has_type tests the first six by name and takes whatever is left as "integer", so a name added
// here needs a branch there.
constexpr std::string_view type_names[] = {"null",   "boolean", "object", "array",
                                           "number", "string",  "integer"};

// libstdc++'s matcher recurses once for each character it takes, and runs out of stack on a
// string some ten thousand characters long; its polynomial mode (no back-references, which the
// schema's patterns do not use) keeps to one step a character.
#if defined(__GLIBCXX__)
constexpr auto pattern_flags = std::regex::ECMAScript | std::regex_constants::__polynomial;
#else
constexpr auto pattern_flags = std::regex::ECMAScript;
#endif

// A JSON pointer's reference token for key.
std::string pointer_token(std::string_view key) {
  // Both escapes are made in one pass, so the ~ of a fresh ~1 is not escaped again: a/b~c becomes
  // a~1b~0c.
  std::string token;
  for (const char c : key) {
    if (c == '~') {
      token += "~0";
    } else if (c == '/') {
      token += "~1";
    } else {
      token += c;
    }
  }
  return token;
}

// A float counts when it has no fraction: 1e3 does, 1.5 does not. Infinity equals its own floor,
// so the isfinite test is what keeps it out.
bool is_integral(const Json& value) {
  if (value.is_number_integer()) return true;
  if (!value.is_number_float()) return false;
  const double number = value.get<double>();
  return std::isfinite(number) && std::floor(number) == number;
}

bool has_type(const Json& value, std::string_view type) {
  if (type == "null") return value.is_null();
  if (type == "boolean") return value.is_boolean();
  if (type == "object") return value.is_object();
  if (type == "array") return value.is_array();
  if (type == "number") return value.is_number();
  if (type == "string") return value.is_string();
  return is_integral(value);  // "integer": a number with no fraction, 1.0 as much as 1
}

// The sign of number - bound, exact when both are integers.
int compared(const Json& number, const Json& bound) {
  // Compares instead of subtracting, so that no difference can overflow.
  const auto sign = [](auto a, auto b) { return a < b ? -1 : (a > b ? 1 : 0); };
  if (number.is_number_integer() && bound.is_number_integer()) {
    const auto negative = [](const Json& value) {
      // An unsigned value above the int64 range would turn negative in the cast, so the unsigned
      // kind is settled before it.
      return !value.is_number_unsigned() && value.get<std::int64_t>() < 0;
    };
    // Signs are settled before any cast to unsigned: -1 against 18446744073709551615 gives -1
    // here, while as uint64 the two would be equal.
    if (negative(number) || negative(bound)) {
      if (!negative(bound)) return -1;
      if (!negative(number)) return 1;
      return sign(number.get<std::int64_t>(), bound.get<std::int64_t>());
    }
    return sign(number.get<std::uint64_t>(), bound.get<std::uint64_t>());
  }
  // A float on either side takes both through double, so an integer beyond 2^53 may be rounded
  // before it is compared.
  return sign(number.get<double>(), bound.get<double>());
}

// Characters, not bytes: the strings nlohmann reads are valid UTF-8.
std::size_t code_points(const std::string& text) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). A two-byte character such
  // as C3 A9 adds 1, for its C3.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The parser stores an integer without a minus sign as unsigned, so -1 and 2.0 are no counts. This
// lets check read the node as a size_t.
bool is_count(const Json& value) {
  return value.is_number_unsigned();
}

bool is_schema(const Json& value) {
  return value.is_object() || value.is_boolean();
}

// Gives an optional so that check can return it or assign it directly. The pointer to the whole
// value is empty; it is shown as "/" so that the message still names a place.
std::optional<Refusal> refused(const std::string& at, std::string reason) {
  return Refusal{at.empty() ? "/" : at, std::move(reason)};
}

std::string described(const Refusal& refusal) {
  return refusal.at + ": " + refusal.reason;
}

}  // namespace

// The schema must be in schema_ before learn runs, because learn looks up the names of $refs
// there.
SchemaCheck::SchemaCheck(Json schema) : schema_(std::move(schema)) {
  require(is_schema(schema_), "a schema that is neither an object nor a boolean");
  learn(schema_, "#");
}

// Every keyword of the schema at at, and of the schemas inside it, is one this validator reads,
// in the form it reads; the patterns are compiled once here.
void SchemaCheck::learn(const Json& schema, const std::string& at) {
  if (schema.is_boolean()) return;
  require(schema.is_object(), "a schema that is neither an object nor a boolean at " + at);
  const auto sub_schema = [&](const std::string& keyword, const Json& node) {
    require(is_schema(node), "a " + keyword + " that is no schema at " + at);
    learn(node, at + "/" + keyword);
  };
  // The names in such a map are the schema's own and no keywords, so only the members are learnt:
  // a property called "type" is not read as the keyword type.
  const auto schema_map = [&](const std::string& keyword, const Json& node) {
    require(node.is_object(), "a " + keyword + " that is no object at " + at);
    for (const auto& [name, member] : node.items()) {
      require(is_schema(member), "a " + keyword + " member that is no schema at " + at);
      learn(member, at + "/" + keyword + "/" + pointer_token(name));
    }
  };
  for (const auto& [keyword, node] : schema.items()) {
    const std::string where = " at " + at;
    if (keyword == "description" || keyword == "title" || keyword == "$id") {
      require(node.is_string(), "an annotation that is no string" + where);
    } else if (keyword == "$schema") {
      require(node == std::string(draft_2020_12), "a $schema other than draft 2020-12" + where);
    } else if (keyword == "$defs") {
      // A $ref is resolved in the root's $defs alone, so definitions further in would never be
      // found.
      require(at == "#", "$defs other than at the schema's root" + where);
      schema_map(keyword, node);
    } else if (keyword == "properties") {
      schema_map(keyword, node);
    } else if (keyword == "additionalProperties" || keyword == "items" ||
               keyword == "propertyNames" || keyword == "not" || keyword == "if" ||
               keyword == "then" || keyword == "else") {
      sub_schema(keyword, node);
    } else if (keyword == "oneOf" || keyword == "allOf") {
      require(node.is_array() && !node.empty(), "a " + keyword + " that is no schema list" + where);
      for (std::size_t i = 0; i < node.size(); ++i) {
        require(is_schema(node[i]), "a " + keyword + " entry that is no schema" + where);
        learn(node[i], at + "/" + keyword + "/" + std::to_string(i));
      }
    } else if (keyword == "type") {
      // A lone name becomes a list of one, so "string" and ["string"] take the same path; check
      // does the same.
      const Json names = node.is_array() ? node : Json::array({node});
      require(!names.empty(), "an empty type list" + where);
      for (const Json& name : names) {
        require(name.is_string() && std::find(std::begin(type_names), std::end(type_names),
                                              name.get<std::string>()) != std::end(type_names),
                "a type that is no JSON type" + where);
      }
    } else if (keyword == "required") {
      require(node.is_array() && std::all_of(node.begin(), node.end(),
                                             [](const Json& key) { return key.is_string(); }),
              "a required that is no list of names" + where);
    } else if (keyword == "$ref") {
      const std::string ref = node.is_string() ? node.get<std::string>() : "";
      // substr throws when it starts past the end, so a ref shorter than the prefix is cut at its
      // own length. The prefix test below then refuses it.
      const std::string name = ref.substr(std::min(ref.size(), defs_prefix.size()));
      // The order of these tests matters: schema_ is not const here, so [] on a missing $defs
      // would insert it into the very schema being walked.
      require(ref.starts_with(defs_prefix) && name.find('/') == std::string::npos &&
                  schema_.contains("$defs") && schema_["$defs"].contains(name),
              "a $ref to no #/$defs/NAME of the schema" + where);
    } else if (keyword == "const") {
      // any value
    } else if (keyword == "enum") {
      require(node.is_array() && !node.empty(), "an enum that is no list of values" + where);
    } else if (keyword == "minimum" || keyword == "maximum") {
      require(node.is_number(), "a " + keyword + " that is no number" + where);
    } else if (keyword == "minLength" || keyword == "minItems" || keyword == "maxItems") {
      require(is_count(node), "a " + keyword + " that is no count" + where);
    } else if (keyword == "uniqueItems") {
      require(node.is_boolean(), "a uniqueItems that is no boolean" + where);
    } else if (keyword == "pattern") {
      require(node.is_string(), "a pattern that is no string" + where);
      const std::string pattern = node.get<std::string>();
      // std::regex compiles in its constructor, so a bad pattern throws here at load time and not
      // at the first string matched.
      try {
        // The pattern's text is the key by which check finds the regex again. A pattern that
        // stands in the schema twice is compiled once, since try_emplace builds nothing for a key
        // already there.
        patterns_.try_emplace(pattern, pattern, pattern_flags);
      } catch (const std::regex_error&) {
        require(false, "a pattern std::regex does not take" + where);
      }
    } else {
      // check passes over a keyword it has no branch for, so one let through here would go
      // unenforced without a word. A new keyword needs a branch in both methods.
      require(false, "the keyword " + keyword + ", which the schema check does not know" + where);
    }
  }
}

// On a const object, [] with a missing key is undefined. learn has made sure of the prefix and the
// name, so this must only be given a $ref node of the learnt schema.
const Json& SchemaCheck::referenced(const Json& ref) const {
  return schema_["$defs"][ref.get<std::string>().substr(defs_prefix.size())];
}

std::optional<Refusal> SchemaCheck::refusal(const Json& value) const {
  return check(value, schema_, "");
}

// Keywords come in the sorted order of nlohmann's object, so the first refusal need not belong to
// the keyword written first. A keyword meant for another kind of value is passed over: minLength
// alone takes the number 5, and only a type would refuse it.
std::optional<Refusal> SchemaCheck::check(const Json& value, const Json& schema,
                                          const std::string& at) const {
  if (schema.is_boolean()) {
    return schema.get<bool>() ? std::nullopt : refused(at, "the schema false takes nothing");
  }
  for (const auto& [keyword, node] : schema.items()) {
    std::optional<Refusal> refusal;
    if (keyword == "$ref") {
      // In this draft a $ref does not replace the keywords beside it, so the loop goes on with
      // them afterwards. The pointer stays the same because the value does.
      refusal = check(value, referenced(node), at);
    } else if (keyword == "type") {
      const Json names = node.is_array() ? node : Json::array({node});
      if (std::none_of(names.begin(), names.end(), [&](const Json& name) {
            return has_type(value, name.get<std::string>());
          })) {
        refusal = refused(
            at, std::string("a ") + value.type_name() + " where the type is " + node.dump());
      }
    } else if (keyword == "const") {
      // nlohmann compares numbers by value across its kinds, so 1 equals 1.0 here, in enum and in
      // uniqueItems.
      if (value != node) refusal = refused(at, value.dump() + " is not the const " + node.dump());
    } else if (keyword == "enum") {
      if (std::find(node.begin(), node.end(), value) == node.end()) {
        refusal = refused(at, value.dump() + " is none of the enum " + node.dump());
      }
    } else if (keyword == "minimum" && value.is_number()) {
      if (compared(value, node) < 0) {
        refusal = refused(at, value.dump() + " is below the minimum " + node.dump());
      }
    } else if (keyword == "maximum" && value.is_number()) {
      if (compared(value, node) > 0) {
        refusal = refused(at, value.dump() + " is above the maximum " + node.dump());
      }
    } else if (keyword == "minLength" && value.is_string()) {
      if (code_points(value.get<std::string>()) < node.get<std::size_t>()) {
        refusal = refused(at, "a string shorter than " + node.dump());
      }
    } else if (keyword == "pattern" && value.is_string()) {
      // A search, not a full match: a pattern without ^ and $ may match anywhere in the string.
      // The regex is there because learn compiled each pattern.
      if (!std::regex_search(value.get<std::string>(), patterns_.at(node.get<std::string>()))) {
        refusal = refused(at, value.dump() + " does not match " + node.dump());
      }
    } else if (keyword == "minItems" && value.is_array()) {
      if (value.size() < node.get<std::size_t>()) {
        refusal = refused(at, "fewer items than " + node.dump());
      }
    } else if (keyword == "maxItems" && value.is_array()) {
      if (value.size() > node.get<std::size_t>()) {
        refusal = refused(at, "more items than " + node.dump());
      }
    } else if (keyword == "uniqueItems" && value.is_array() && node.get<bool>()) {
      // Each pair is compared once, in depth for arrays and objects, so the work grows with the
      // square of the length: 1000 distinct items take 499500 comparisons.
      for (std::size_t i = 0; i < value.size() && !refusal; ++i) {
        for (std::size_t j = i + 1; j < value.size() && !refusal; ++j) {
          if (value[i] == value[j])
            refusal = refused(
                at, "items " + std::to_string(i) + " and " + std::to_string(j) + " are equal");
        }
      }
    } else if (keyword == "items" && value.is_array()) {
      for (std::size_t i = 0; i < value.size() && !refusal; ++i) {
        refusal = check(value[i], node, at + "/" + std::to_string(i));
      }
    } else if (keyword == "required" && value.is_object()) {
      for (const Json& key : node) {
        if (!value.contains(key.get<std::string>())) {
          refusal = refused(at, "no key " + key.dump() + ", which is required");
          break;
        }
      }
    } else if (keyword == "properties" && value.is_object()) {
      // Walks the keys the value has, not those the schema names, so an absent property passes
      // here and is left to required.
      for (const auto& [key, member] : value.items()) {
        if (node.contains(key)) refusal = check(member, node[key], at + "/" + pointer_token(key));
        if (refusal) break;
      }
    } else if (keyword == "additionalProperties" && value.is_object()) {
      // Only properties in this same schema object count as named; those inside a $ref or an allOf
      // part do not. As one operand is a temporary, the conditional yields a copy, which the
      // reference keeps alive for the loop.
      const Json& named = schema.contains("properties") ? schema["properties"] : Json::object();
      for (const auto& [key, member] : value.items()) {
        if (named.contains(key)) continue;
        const std::string member_at = at + "/" + pointer_token(key);
        // check would refuse the schema false too, but this reason tells that the key is the
        // trouble.
        refusal = node == false ? refused(member_at, "a key the schema does not name")
                                : check(member, node, member_at);
        if (refusal) break;
      }
    } else if (keyword == "propertyNames" && value.is_object()) {
      for (const auto& [key, member] : value.items()) {
        // The name is wrapped as a JSON string so that the string keywords apply to it. It has no
        // place of its own in the value, so the inner pointer is dropped and the member's is
        // reported.
        if (const std::optional<Refusal> name = check(Json(key), node, "")) {
          refusal = refused(at + "/" + pointer_token(key), "the key's name: " + name->reason);
          break;
        }
      }
    } else if (keyword == "allOf") {
      for (const Json& part : node) {
        refusal = check(value, part, at);
        if (refusal) break;
      }
    } else if (keyword == "oneOf") {
      // Exactly one alternative must take the value, so the loop goes on after the first that
      // does. The refusals are gathered as "[0] ...; [1] ..." and shown only when none takes it.
      std::size_t taken = 0;
      std::string why;
      for (std::size_t i = 0; i < node.size(); ++i) {
        if (const std::optional<Refusal> alternative = check(value, node[i], at)) {
          why += (why.empty() ? "" : "; ") + std::string("[") + std::to_string(i) + "] " +
                 described(*alternative);
        } else {
          ++taken;
        }
      }
      if (taken == 0) refusal = refused(at, "no alternative of oneOf takes it (" + why + ")");
      if (taken > 1)
        refusal = refused(at, std::to_string(taken) + " alternatives of oneOf take it");
    } else if (keyword == "not") {
      // Here a refusal is the good outcome, and its reason is dropped.
      if (!check(value, node, at)) refusal = refused(at, "the schema of not takes it");
    } else if (keyword == "if") {
      // The if schema never refuses by itself; it only picks the branch, and a missing branch
      // takes the value. then and else have no case of their own in this loop, so without an if
      // they have no effect.
      const bool holds = !check(value, node, at);
      const char* branch = holds ? "then" : "else";
      if (schema.contains(branch)) refusal = check(value, schema[branch], at);
    }
    if (refusal) return refusal;
  }
  return std::nullopt;
}

SchemaCheck load_schema_check(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  require(file.good(), "the schema file cannot be read: " + path.string());
  // With exceptions turned off, a syntax error gives a discarded value, which the next check turns
  // into an abort that names the file.
  const Json schema =
      Json::parse(std::string(std::istreambuf_iterator<char>(file), {}), nullptr, false);
  require(!schema.is_discarded(), "the schema file is no JSON: " + path.string());
  return SchemaCheck(schema);
}

// A finished nlohmann object holds one entry for each key, so a repeated one no longer shows in
// it. The callback therefore watches the keys while they are parsed.
std::optional<Json> parsed_line(std::string_view line) {
  // The last set belongs to the innermost open object, so {"a":{"a":1}} is taken while
  // {"a":1,"a":2} is not.
  std::vector<std::set<std::string>> keys;  // of each object open
  bool doubtful = false;
  const Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) {
      keys.emplace_back();
    } else if (event == Json::parse_event_t::object_end) {
      keys.pop_back();
    } else if (event == Json::parse_event_t::key) {
      // insert tells through its second member whether the key was new. Once set, doubtful stays
      // set.
      doubtful = doubtful || !keys.back().insert(parsed.get<std::string>()).second;
    } else if (event == Json::parse_event_t::value && parsed.is_number_float()) {
      doubtful = doubtful || !std::isfinite(parsed.get<double>());
    }
    // Returning false would drop the element from the value, so doubt is told through the flag
    // alone.
    return true;
  };
  // The whole line must be one value: an empty line, or a second value after the first, comes back
  // discarded.
  Json value = Json::parse(line.begin(), line.end(), watch, false);
  if (value.is_discarded() || doubtful) return std::nullopt;
  return value;
}

// Empty output passes and gives an empty vector, so a caller that needs a line must make sure of
// one itself.
std::vector<Json> require_schema_lines(const SchemaCheck& check, std::string_view output) {
  require(output.empty() || output.ends_with('\n'), "JSON Lines that do not end in a line feed");
  std::vector<Json> values;
  for (std::size_t at = 0; at < output.size();) {
    // The output ends in a line feed, so one is found from each at. For "{}\n{}\n" the lines end
    // at 2 and 5, and at goes 0, 3, 6.
    const std::size_t end = output.find('\n', at);
    const std::string_view line = output.substr(at, end - at);
    // Each line before this one has added a value, so the size plus one counts lines from 1. The
    // text is cut at 400 bytes to keep the message short.
    const std::string shown =
        "line " + std::to_string(values.size() + 1) + " (" + std::string(line.substr(0, 400)) + ")";
    // A carriage return is white space to the JSON parser, which would take it without complaint,
    // so it is looked for first.
    require(line.find('\r') == std::string_view::npos, "a carriage return on " + shown);
    std::optional<Json> value = parsed_line(line);
    // require does not return when the value is missing, so it can be dereferenced below.
    require(value.has_value(), "no JSON, or a key twice or a number out of range, on " + shown);
    if (const std::optional<Refusal> refusal = check.refusal(*value)) {
      require(false, "the schema refuses " + shown + " at " + described(*refusal));
    }
    values.push_back(std::move(*value));
    at = end + 1;
  }
  return values;
}

}  // namespace veldrix::fuzzing
