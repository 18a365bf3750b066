/*
 * Writes a demo's playback as one JSON object, or null when there was none. write_playback gives
 * the members in a fixed order, handing each level's optional counts to write_counts and each
 * analysis value to whole_number, which decides between a JSON number and a string. Within the
 * object a member with nothing to show is still written, so its keys stay the same from one
 * playback to the next.
 */
#include "json/playback_object.hpp"

#include <charconv>
#include <cstdint>

namespace veldrix::json {

namespace {

void write_counts(JsonWriter& json, const std::optional<stats::FoundOfTotal>& counts) {
  if (!counts) return json.null();
  json.begin_object();
  json.key("found").integer(counts->found);
  json.key("total").integer(counts->total);
  json.end_object();
}

// A value that is a whole number as the engine writes one: digits, a '-' before them at most,
// no leading zero but in "0".
std::optional<std::int64_t> whole_number(std::string_view text) {
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  // The sign is cut off first, so "-07" is refused just as "07" is, and a lone "-" counts as
  // empty.
  if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both checks are needed: "12.5" parses as 12 but stops at the '.', and 9223372036854775808 is
  // out of range. Either one stays a string, with its digits as they were written.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

void write_playback(JsonWriter& json, const std::optional<stats::Playback>& playback) {
  if (!playback) return json.null();
  json.begin_object();
  json.key("engine").string(playback->engine);
  json.key("version").optional_string(playback->version);
  if (playback->command.empty()) {
    json.key("command_line").null();
  } else {
    json.key("command_line").strings(playback->command);
  }
  json.key("levels").begin_array();
  for (const stats::FinishedLevel& level : playback->levels) {
    json.begin_object();
    json.key("map").string(level.map);
    json.key("time").string(level.time);
    json.key("total").string(level.total);
    write_counts(json.key("kills"), level.kills);
    write_counts(json.key("items"), level.items);
    write_counts(json.key("secrets"), level.secrets);
    json.end_object();
  }
  json.end_array();
  if (playback->analysis.empty()) {
    json.key("analysis").null();
  } else {
    json.key("analysis").begin_object();
    for (const auto& [name, value] : playback->analysis) {
      json.text_key(name);
      if (const std::optional<std::int64_t> number = whole_number(value)) {
        json.integer(*number);
      } else {
        json.string(value);
      }
    }
    json.end_object();
  }
  json.key("note").optional_string(playback->note);
  json.end_object();
}

}  // namespace veldrix::json
