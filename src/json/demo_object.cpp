#include "json/demo_object.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "demo/demo_footer.hpp"
#include "demo/game_names.hpp"
#include "demo/header_format.hpp"
#include "json/json_writer.hpp"
#include "json/playback_object.hpp"
#include "json/player_object.hpp"

namespace veldrix::json {

namespace {

constexpr double tics_per_second = 35;
// Room for the object of a demo with four players and a footer, so the line is allocated once.
constexpr std::size_t line_room = 4096;

void write_prefix(JsonWriter& json, demo::HeaderPrefix prefix) {
  switch (prefix) {
    case demo::HeaderPrefix::dsda:
      return json.string("DSDA");
    case demo::HeaderPrefix::umapinfo:
      return json.string("UMAPINFO");
    case demo::HeaderPrefix::none:
      break;
  }
  json.null();
}

// A complevel as the footer's command line gives it: a number, or a word kept as written (and so
// a number too long for 64 bits).
void write_footer_complevel(JsonWriter& json, const std::string& text) {
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error == std::errc() && end == text.data() + text.size()) return json.integer(number);
  json.string(text);
}

// The format's name and version, its prefix, and the complevel it is played at, with where that
// comes from: a -complevel on the footer's command line wins over the format's own (the report's
// Format line). A header no family claims has neither name nor complevel: its footer counts for
// its tics alone, as in the report.
void write_format(JsonWriter& json, const demo::DemoContents& contents,
                  const demo::DemoHeader& header) {
  const demo::HeaderFormat& format = contents.format;
  std::optional<std::string> footer_level;
  if (format.recognised && contents.footer) footer_level = contents.footer->words.complevel;
  json.begin_object();
  format.recognised ? json.key("name").string(format.name) : json.key("name").null();
  json.key("version").optional_integer(header.version);
  write_prefix(json.key("prefix"), format.prefix);
  if (footer_level) {
    write_footer_complevel(json.key("complevel"), *footer_level);
    json.key("complevel_source").string("footer");
  } else if (format.recognised && format.complevel) {
    json.key("complevel").integer(*format.complevel);
    json.key("complevel_source").string("header");
  } else {
    json.key("complevel").null();
    json.key("complevel_source").null();
  }
  json.end_object();
}

// The map's lump name that a UMAPINFO prefix keeps, up to its first NUL.
void write_map_name(JsonWriter& json, const demo::DemoContents& contents) {
  if (!contents.format.map_name) return json.null();
  const auto* name = reinterpret_cast<const char*>(&contents.header[*contents.format.map_name]);
  json.string(std::string_view(name, strnlen(name, demo::map_name_size)));
}

void write_present_players(JsonWriter& json, const demo::DemoContents& contents) {
  json.begin_array();
  for (std::size_t slot = 0; slot < demo::player_slots; ++slot) {
    if (contents.header[contents.format.first_player_slot + slot] == 1) json.integer(slot);
  }
  json.end_array();
}

void write_footer(JsonWriter& json, const std::optional<demo::DemoFooter>& footer) {
  if (!footer) return json.null();
  const demo::CommandWords& words = footer->words;
  json.begin_object();
  json.key("kind").string(footer->kind == demo::FooterKind::pwad ? "pwad" : "text");
  json.key("port").optional_string(footer->port_name);
  json.key("command_line").optional_string(footer->command_line);
  json.key("iwad").optional_string(words.iwad);
  json.key("files").strings(words.files);
  json.key("deh").strings(words.deh);
  json.key("complevel").optional_string(words.complevel);
  json.key("options").strings(words.options);
  json.key("lumps").strings(footer->lump_names);
  json.end_object();
}

// The features the FEATURES lump names, comma-separated (none for dsda-doom's placeholder), and
// whether its signature holds; null without the lump.
void write_signature(JsonWriter& json, const stats::DsdaSignature& signature) {
  if (!signature.features) return json.null();
  json.begin_object();
  json.key("features").begin_array();
  std::string_view names = *signature.features;
  while (!names.empty()) {
    const std::size_t comma = std::min(names.find(','), names.size());
    std::string_view name = names.substr(0, comma);
    while (name.starts_with(' ')) name.remove_prefix(1);
    while (name.ends_with(' ')) name.remove_suffix(1);
    if (!name.empty()) json.string(name);
    names.remove_prefix(std::min(comma + 1, names.size()));
  }
  json.end_array();
  json.key("valid").boolean(signature.verdict == stats::SignatureVerdict::valid);
  json.end_object();
}

void write_mouselook(JsonWriter& json, const stats::Mouselook& mouselook) {
  json.begin_object();
  json.key("lump").boolean(mouselook.lump);
  json.key("look_actions").boolean(mouselook.look_actions);
  json.end_object();
}

void write_input(JsonWriter& json, const stats::DemoStatistics& statistics) {
  json.begin_array();
  for (const stats::PlayerStatistics& player : statistics.players) {
    write_player(json, player, statistics.action_bytes);
  }
  json.end_array();
}

}  // namespace

std::string demo_line(std::string_view file, std::optional<std::string_view> member,
                      const demo::DemoContents& contents, const demo::DemoHeader& header,
                      const stats::DemoStatistics& statistics,
                      const std::optional<stats::Playback>& playback) {
  JsonWriter json(line_room);
  json.begin_object();
  json.key("file").string(file);
  member ? json.key("member").string(*member) : json.key("member").null();
  json.key("size").integer(contents.length);
  write_format(json.key("format"), contents, header);
  json.key("game").string(demo::game_name(header));
  json.key("episode").integer(header.episode);
  json.key("map").integer(header.mission);
  write_map_name(json.key("map_name"), contents);
  json.key("skill").integer(header.skill_number);
  header.deathmatch ? json.key("deathmatch").boolean(*header.deathmatch != 0)
                    : json.key("deathmatch").null();
  json.key("respawn").boolean(header.respawn != 0);
  json.key("fast").boolean(header.fast != 0);
  json.key("nomonsters").boolean(header.no_monsters != 0);
  write_present_players(json.key("players"), contents);
  contents.format.console_player ? json.key("viewer").integer(header.console_player)
                                 : json.key("viewer").null();
  json.key("tics").integer(header.tics);
  json.key("seconds").fraction(static_cast<double>(header.tics) / tics_per_second);
  json.key("tics_played").integer(statistics.tics);
  json.key("end_marker").boolean(statistics.marker.has_value());
  write_footer(json.key("footer"), contents.footer);
  write_signature(json.key("signature"), statistics.signature);
  write_mouselook(json.key("mouselook"), statistics.mouselook);
  write_input(json.key("input"), statistics);
  json.key("warnings").strings(header.warnings);
  write_playback(json.key("playback"), playback);
  json.end_object();
  return std::move(json).line();
}

std::string failure_line(std::string_view file, std::optional<std::string_view> member,
                         std::string_view reason) {
  // Every byte escaped at most.
  JsonWriter json(48 + 6 * (file.size() + (member ? member->size() : 0) + reason.size()));
  json.begin_object();
  json.key("file").string(file);
  member ? json.key("member").string(*member) : json.key("member").null();
  json.key("error").string(reason);
  json.end_object();
  return std::move(json).line();
}

}  // namespace veldrix::json
