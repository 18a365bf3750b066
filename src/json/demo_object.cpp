#include "json/demo_object.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "console/report.hpp"
#include "demo/demo_footer.hpp"
#include "demo/header_format.hpp"
#include "json/command_words.hpp"
#include "json/json_text.hpp"
#include "json/player_object.hpp"

namespace veldrix::json {

namespace {

constexpr double tics_per_second = 35;
constexpr std::size_t demo_keys = 22;

template <typename T>
Value optional_value(const std::optional<T>& value) {
  return value ? Value(*value) : Value();
}

Value string_array(const std::vector<std::string>& texts) {
  Value array = Value::array();
  array.get_ref<Value::array_t&>().reserve(texts.size());
  for (const std::string& text : texts) array.push_back(text);
  return array;
}

Value prefix_name(demo::HeaderPrefix prefix) {
  switch (prefix) {
    case demo::HeaderPrefix::dsda:
      return "DSDA";
    case demo::HeaderPrefix::umapinfo:
      return "UMAPINFO";
    case demo::HeaderPrefix::none:
      break;
  }
  return nullptr;
}

// A complevel as the footer's command line gives it: a number, or a word kept as written (and so
// a number too long for 64 bits).
Value footer_complevel(const std::string& text) {
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error == std::errc() && end == text.data() + text.size()) return number;
  return text;
}

// The format's name and version, its prefix, and the complevel it is played at, with where that
// comes from: a -complevel on the footer's command line wins over the format's own (the report's
// Format line). A header no family claims has neither name nor complevel: its footer counts for
// its tics alone, as in the report.
Value format_object(const demo::DemoContents& contents, const demo::DemoHeader& header) {
  const demo::HeaderFormat& format = contents.format;
  std::optional<std::string> footer_level;
  if (format.recognised && contents.footer && contents.footer->command_line) {
    footer_level = demo::read_command_line(*contents.footer->command_line).complevel;
  }
  Value complevel;
  Value source;
  if (footer_level) {
    complevel = footer_complevel(*footer_level);
    source = "footer";
  } else if (format.recognised && format.complevel) {
    complevel = *format.complevel;
    source = "header";
  }
  Value object = object_with_room(5);
  put(object, "name", format.recognised ? Value(format.name) : Value());
  put(object, "version", optional_value(header.version));
  put(object, "prefix", prefix_name(format.prefix));
  put(object, "complevel", std::move(complevel));
  put(object, "complevel_source", std::move(source));
  return object;
}

// The map's lump name that a UMAPINFO prefix keeps, up to its first NUL.
Value map_name(const demo::DemoContents& contents) {
  if (!contents.format.map_name) return nullptr;
  const auto* name = reinterpret_cast<const char*>(&contents.header[*contents.format.map_name]);
  return std::string(name, strnlen(name, demo::map_name_size));
}

Value present_players(const demo::DemoContents& contents) {
  Value slots = Value::array();
  for (std::size_t slot = 0; slot < demo::player_slots; ++slot) {
    if (contents.header[contents.format.first_player_slot + slot] == 1) slots.push_back(slot);
  }
  return slots;
}

Value footer_object(const std::optional<demo::DemoFooter>& footer) {
  if (!footer) return nullptr;
  const std::string_view line =
      footer->command_line ? std::string_view(*footer->command_line) : std::string_view();
  const CommandWords words = split_command_line(line);
  Value object = object_with_room(9);
  put(object, "kind", footer->kind == demo::FooterKind::pwad ? "pwad" : "text");
  put(object, "port", optional_value(footer->port_name));
  put(object, "command_line", optional_value(footer->command_line));
  put(object, "iwad", optional_value(words.iwad));
  put(object, "files", string_array(words.files));
  put(object, "deh", string_array(words.deh));
  put(object, "complevel", optional_value(demo::read_command_line(line).complevel));
  put(object, "options", string_array(words.options));
  put(object, "lumps", string_array(footer->lump_names));
  return object;
}

// The features the FEATURES lump names, comma-separated (none for dsda-doom's placeholder), and
// whether its signature holds; null without the lump.
Value signature_object(const stats::DsdaSignature& signature) {
  if (!signature.features) return nullptr;
  Value features = Value::array();
  std::string_view names = *signature.features;
  while (!names.empty()) {
    const std::size_t comma = std::min(names.find(','), names.size());
    std::string_view name = names.substr(0, comma);
    while (name.starts_with(' ')) name.remove_prefix(1);
    while (name.ends_with(' ')) name.remove_suffix(1);
    if (!name.empty()) features.push_back(std::string(name));
    names.remove_prefix(std::min(comma + 1, names.size()));
  }
  Value object = object_with_room(2);
  put(object, "features", std::move(features));
  put(object, "valid", signature.verdict == stats::SignatureVerdict::valid);
  return object;
}

std::string line_of(const Value& object) {
  std::string line;
  line.reserve(4096);
  append_value(line, object);
  line += '\n';
  return line;
}

}  // namespace

std::string demo_line(std::string_view file, const demo::DemoContents& contents,
                      const demo::DemoHeader& header, const stats::DemoStatistics& statistics) {
  const demo::HeaderFormat& format = contents.format;
  Value input = Value::array();
  input.get_ref<Value::array_t&>().reserve(statistics.players.size());
  for (const stats::PlayerStatistics& player : statistics.players) {
    input.push_back(player_object(player, statistics.action_bytes));
  }
  Value mouselook = object_with_room(2);
  put(mouselook, "lump", statistics.mouselook.lump);
  put(mouselook, "look_actions", statistics.mouselook.look_actions);

  Value object = object_with_room(demo_keys);
  put(object, "file", file);
  put(object, "size", contents.length);
  put(object, "format", format_object(contents, header));
  put(object, "game", console::game_name(header));
  put(object, "episode", header.episode);
  put(object, "map", header.mission);
  put(object, "map_name", map_name(contents));
  put(object, "skill", header.skill_number);
  put(object, "deathmatch", header.deathmatch ? Value(*header.deathmatch != 0) : Value());
  put(object, "respawn", header.respawn != 0);
  put(object, "fast", header.fast != 0);
  put(object, "nomonsters", header.no_monsters != 0);
  put(object, "players", present_players(contents));
  put(object, "viewer", format.console_player ? Value(header.console_player) : Value());
  put(object, "tics", header.tics);
  put(object, "seconds", two_decimals(static_cast<double>(header.tics) / tics_per_second));
  put(object, "end_marker", statistics.marker.has_value());
  put(object, "footer", footer_object(contents.footer));
  put(object, "signature", signature_object(statistics.signature));
  put(object, "mouselook", std::move(mouselook));
  put(object, "input", std::move(input));
  put(object, "warnings", string_array(header.warnings));
  return line_of(object);
}

std::string failure_line(std::string_view file, std::string_view reason) {
  Value object = object_with_room(2);
  put(object, "file", file);
  put(object, "error", reason);
  return line_of(object);
}

}  // namespace veldrix::json
