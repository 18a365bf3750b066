// The PWAD that today's engines append after a demo's end marker: where it stands, and what its
// PORTNAME and CMDLINE lumps say.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/open_file.hpp"

namespace veldrix::demo {

// How much of a file's end is read with the header (a footer is a few hundred bytes).
inline constexpr std::uint64_t footer_window = 16384;
// The largest footer looked for: beyond the window, its start is found from its directory.
inline constexpr std::uint64_t largest_footer = 1 << 20;

inline constexpr std::uint8_t end_marker = 0x80;

// The file's bytes from offset to its end (or the part of them that was read).
struct FileTail {
  std::span<const std::uint8_t> bytes;
  std::uint64_t offset = 0;
};

struct DemoFooter {
  std::uint64_t marker = 0;                 // the end marker's offset
  std::optional<std::string> port_name;     // the PORTNAME lump: who recorded the demo
  std::optional<std::string> command_line;  // the CMDLINE lump: what it needs to play
  bool has_features = false;
};

// The end marker at a record boundary past records_from (the records being record_size bytes
// each) that a PWAD whose directory and lumps fit inside the rest of the file follows. A file
// that ends in its marker has none. tail holds the file's last bytes; the file is read further
// only for a footer larger than tail.
std::optional<DemoFooter> find_footer(platform::OpenFile& file, std::uint64_t length, FileTail tail,
                                      std::uint64_t records_from, std::uint64_t record_size);

// The footer right after a marker whose offset the header stores.
std::optional<DemoFooter> footer_after_marker(platform::OpenFile& file, std::uint64_t length,
                                              FileTail tail, std::uint64_t marker);

// A lump's text as it may be shown: every byte below 32, and 127, a blank; no trailing blanks.
std::string footer_text(std::span<const std::uint8_t> lump);

// What the footer's command line says of how the demo is played: the word after the first
// "-complevel" when it is all digits (without leading zeros), and the three switches, each
// spelled exactly.
struct CommandLineSettings {
  std::optional<std::string> complevel;
  bool respawn = false;
  bool fast = false;
  bool no_monsters = false;
};

CommandLineSettings read_command_line(std::string_view command_line);

bool names_doom_iwad(const CommandLineSettings& settings);

}  // namespace veldrix::demo
