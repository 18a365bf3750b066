// The header formats of every demo family that today's engines record: the one place that knows
// where a header's fields stand. Everything else asks a HeaderFormat for an offset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace veldrix::demo {

// Enough of the file's start for every header with its prefix: a UMAPINFO prefix (27 bytes)
// around an MBF21 header with 255 comp flags (320 bytes).
inline constexpr std::size_t largest_header_size = 347;

// The file's first bytes, as far as the largest header reaches; bytes past the end read as 0.
using HeaderBytes = std::array<std::uint8_t, largest_header_size>;

enum class HeaderPrefix { none, dsda, umapinfo };

// One file's header format, with every offset counted from the start of the file (a prefix
// included). An absent field is one the format does not store.
struct HeaderFormat {
  bool recognised = false;  // false: no family claims it; read as the 13-byte header
  std::string_view name;    // the family's name on the Format line ("Boom 2.02")
  HeaderPrefix prefix = HeaderPrefix::none;
  std::optional<int> complevel;       // the complevel the format implies by itself
  bool named_without_footer = false;  // the Format line shows even without a footer complevel
  bool doom_only = false;             // the 7-byte header: Doom 2 never wrote it

  std::optional<std::size_t> version;  // the version byte shown (the inner one after a prefix)
  std::size_t skill = 0;
  std::size_t episode = 0;
  std::size_t map = 0;
  std::optional<std::size_t> deathmatch;
  std::optional<std::size_t> respawn;
  std::optional<std::size_t> fast;
  std::optional<std::size_t> no_monsters;
  std::optional<std::size_t> console_player;
  std::size_t first_player_slot = 0;  // four slots are read from here

  std::size_t header_end = 0;   // where the recorded input begins
  std::size_t record_size = 4;  // bytes per present player per tic (5: the turn is 16-bit)
  // After a DSDA prefix each record is followed by an action byte and that action's data.
  bool action_bytes = false;
  // The DSDA prefix's flags byte (version 2); flag 0x01 puts a key frame before the records.
  std::optional<std::size_t> dsda_flags;

  // A DSDA prefix stores the tic count and the end marker's offset.
  std::optional<std::uint32_t> stored_tics;
  std::optional<std::uint32_t> stored_marker;
  // A UMAPINFO prefix keeps the starting map's lump name too (8 bytes, NUL-padded).
  std::optional<std::size_t> map_name;
};

inline constexpr std::size_t map_name_size = 8;
inline constexpr std::size_t player_slots = 4;

// Tells the family from the bytes alone.
HeaderFormat recognise_format(const HeaderBytes& header);

// How many of the format's four player slots are exactly 1.
std::int16_t count_players(const HeaderBytes& header, const HeaderFormat& format);

}  // namespace veldrix::demo
