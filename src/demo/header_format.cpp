#include "demo/header_format.hpp"

#include <algorithm>
#include <cstring>

namespace veldrix::demo {

namespace {

constexpr std::optional<std::size_t> absent = std::nullopt;

// Where a family's fields stand, counted from the first byte of its own header.
struct FieldOffsets {
  std::optional<std::size_t> version;
  std::size_t skill;
  std::size_t episode;
  std::size_t map;
  std::optional<std::size_t> deathmatch;
  std::optional<std::size_t> respawn;
  std::optional<std::size_t> fast;
  std::optional<std::size_t> no_monsters;
  std::optional<std::size_t> console_player;
  std::size_t first_player_slot;
  std::size_t header_size;
  std::optional<std::size_t> compatibility;    // Boom's compatibility byte: complevel 7 when set
  std::optional<std::size_t> comp_flag_count;  // MBF21: as many comp flags before the slots
};

// Doom 1.2 and earlier: no version byte, no switches, no viewer.
constexpr FieldOffsets doom_1_2_fields{absent, 0,      1, 2, absent, absent, absent,
                                       absent, absent, 3, 7, absent, absent};
// Doom 1.4 .. 1.9, 1.10 and longtics; also every header no family claims.
constexpr FieldOffsets classic_fields{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, absent, absent};
// Boom: a signature, the compatibility byte, the fields, a 64-byte options block (256 in Boom
// 2.00) whose bytes 6..8 are the switches, then 32 player slots.
constexpr FieldOffsets boom_200_fields{0, 8, 9, 10, 11, 19, 20, 21, 12, 269, 301, 7, absent};
constexpr FieldOffsets boom_fields{0, 8, 9, 10, 11, 19, 20, 21, 12, 77, 109, 7, absent};
// MBF and PrBoom: Boom's layout; byte 7 is not read.
constexpr FieldOffsets mbf_fields{0, 8, 9, 10, 11, 19, 20, 21, 12, 77, 109, absent, absent};
// LxDoom, as the PrBoom engines read it: no byte at 7, so everything stands one byte earlier.
constexpr FieldOffsets lxdoom_fields{0, 7, 8, 9, 10, 18, 19, 20, 11, 76, 108, absent, absent};
// MBF21: a shorter options block, whose byte 20 counts the comp flags that follow it.
constexpr FieldOffsets mbf21_fields{0, 7, 8, 9, 10, 15, 16, 17, 11, 33, 65, absent, 32};

struct Family {
  std::uint8_t first_version;
  std::uint8_t last_version;
  std::uint8_t byte_2;  // 0: any; else byte 2 must hold it (203: 'M' for MBF, 'B' for LxDoom)
  std::string_view name;
  const FieldOffsets& fields;
  std::size_t record_size;
  std::optional<int> complevel;
  bool named_without_footer;
};

constexpr Family families[] = {
    {0, 4, 0, "Doom 1.2", doom_1_2_fields, 4, 0, true},
    {104, 104, 0, "Doom 1.4", classic_fields, 4, std::nullopt, false},
    {105, 105, 0, "Doom 1.5", classic_fields, 4, std::nullopt, false},
    {106, 106, 0, "Doom 1.6", classic_fields, 4, std::nullopt, false},
    {107, 107, 0, "Doom 1.7", classic_fields, 4, std::nullopt, false},
    {108, 108, 0, "Doom 1.8", classic_fields, 4, std::nullopt, false},
    {109, 109, 0, "Doom 1.9", classic_fields, 4, std::nullopt, false},
    {110, 110, 0, "Doom 1.10", classic_fields, 4, std::nullopt, false},
    {111, 111, 0, "Longtics", classic_fields, 5, std::nullopt, true},
    {200, 200, 0, "Boom 2.00", boom_200_fields, 4, 8, true},
    {201, 201, 0, "Boom 2.01", boom_fields, 4, 8, true},
    {202, 202, 0, "Boom 2.02", boom_fields, 4, 9, true},
    {203, 203, 'M', "MBF", mbf_fields, 4, 11, true},
    {203, 203, 'B', "LxDoom", lxdoom_fields, 4, 10, true},
    {210, 210, 0, "PrBoom 2.1.0", mbf_fields, 4, 13, true},
    {211, 211, 0, "PrBoom 2.1.2", mbf_fields, 4, 14, true},
    {212, 212, 0, "PrBoom 2.3", mbf_fields, 4, 15, true},
    {213, 213, 0, "PrBoom 2.4", mbf_fields, 4, 16, true},
    {214, 214, 0, "PrBoom-plus", mbf_fields, 5, 17, true},
    {221, 221, 0, "MBF21", mbf21_fields, 5, 21, true},
};

// Boom's compatibility byte set: the demo plays by the old rules.
constexpr int boom_compatibility_complevel = 7;

// The 255 prefixes: byte 0, a 6-byte signature, then their own fields.
constexpr std::uint8_t prefix_version = 255;
constexpr std::size_t signature_at = 1;
constexpr std::uint8_t dsda_signature[] = {0x1D, 'D', 'S', 'D', 'A', 0xE6};
constexpr std::size_t dsda_version_at = 7;
constexpr std::size_t dsda_marker_at = 8;  // big-endian, from the start of the file
constexpr std::size_t dsda_tics_at = 12;   // big-endian
constexpr std::size_t dsda_flags_at = 16;  // version 2 only
constexpr std::size_t dsda_header_at_v1 = 16;
constexpr std::size_t dsda_header_at_v2 = 17;                            // after a flags byte
constexpr std::uint8_t umapinfo_prefix[] = {'P', 'R', '+', 'U', 'M', 0,  // signature
                                            1,                           // extension version
                                            1,   0,                      // one extension
                                            8,                           // its name's length
                                            'U', 'M', 'A', 'P', 'I', 'N', 'F', 'O'};
constexpr std::size_t umapinfo_map_name_at = 19;
constexpr std::size_t umapinfo_header_at = 27;

std::uint32_t big_endian_32(const HeaderBytes& header, std::size_t at) {
  return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 |
         std::uint32_t{header[at + 2]} << 8 | std::uint32_t{header[at + 3]};
}

bool holds(const HeaderBytes& header, std::size_t at, std::span<const std::uint8_t> bytes) {
  return std::memcmp(header.data() + at, bytes.data(), bytes.size()) == 0;
}

std::optional<std::size_t> shifted(std::optional<std::size_t> offset, std::size_t by) {
  return offset ? std::optional<std::size_t>(*offset + by) : std::nullopt;
}

// The format of a header whose fields are those given, starting at start.
HeaderFormat place_fields(const HeaderBytes& header, const FieldOffsets& fields,
                          std::size_t start) {
  HeaderFormat format;
  const std::size_t comp_flags =
      fields.comp_flag_count ? header[start + *fields.comp_flag_count] : 0;
  format.version = shifted(fields.version, start);
  format.skill = start + fields.skill;
  format.episode = start + fields.episode;
  format.map = start + fields.map;
  format.deathmatch = shifted(fields.deathmatch, start);
  format.respawn = shifted(fields.respawn, start);
  format.fast = shifted(fields.fast, start);
  format.no_monsters = shifted(fields.no_monsters, start);
  format.console_player = shifted(fields.console_player, start);
  format.first_player_slot = start + fields.first_player_slot + comp_flags;
  format.header_end = start + fields.header_size + comp_flags;
  return format;
}

// The family whose header starts at start, if one claims it.
std::optional<HeaderFormat> recognise_family(const HeaderBytes& header, std::size_t start) {
  const std::uint8_t version = header[start];
  const auto family = std::find_if(std::begin(families), std::end(families), [&](const Family& f) {
    return version >= f.first_version && version <= f.last_version &&
           (f.byte_2 == 0 || header[start + 2] == f.byte_2);
  });
  if (family == std::end(families)) return std::nullopt;
  HeaderFormat format = place_fields(header, family->fields, start);
  format.recognised = true;
  format.name = family->name;
  format.record_size = family->record_size;
  format.complevel = family->complevel;
  if (family->fields.compatibility && header[start + *family->fields.compatibility] != 0) {
    format.complevel = boom_compatibility_complevel;
  }
  format.named_without_footer = family->named_without_footer;
  format.doom_only = &family->fields == &doom_1_2_fields;
  return format;
}

std::optional<HeaderFormat> recognise_prefixed(const HeaderBytes& header) {
  std::optional<HeaderFormat> format;
  if (holds(header, signature_at, dsda_signature)) {
    const std::uint8_t version = header[dsda_version_at];
    if (version != 1 && version != 2) return std::nullopt;
    format = recognise_family(header, version == 1 ? dsda_header_at_v1 : dsda_header_at_v2);
    if (format) {
      format->prefix = HeaderPrefix::dsda;
      format->action_bytes = true;
      if (version == 2) format->dsda_flags = dsda_flags_at;
      format->stored_marker = big_endian_32(header, dsda_marker_at);
      format->stored_tics = big_endian_32(header, dsda_tics_at);
    }
  } else if (holds(header, signature_at, umapinfo_prefix)) {
    format = recognise_family(header, umapinfo_header_at);
    if (format) {
      format->prefix = HeaderPrefix::umapinfo;
      format->map_name = umapinfo_map_name_at;
    }
  }
  if (format) format->named_without_footer = true;
  return format;
}

}  // namespace

HeaderFormat recognise_format(const HeaderBytes& header) {
  std::optional<HeaderFormat> format =
      header[0] == prefix_version ? recognise_prefixed(header) : recognise_family(header, 0);
  return format ? *format : place_fields(header, classic_fields, 0);
}

std::int16_t count_players(const HeaderBytes& header, const HeaderFormat& format) {
  const auto slots = std::span(header).subspan(format.first_player_slot, player_slots);
  return static_cast<std::int16_t>(std::count(slots.begin(), slots.end(), std::uint8_t{1}));
}

}  // namespace veldrix::demo
