// The footer that today's engines append after a demo's end marker: where it stands, and what it
// says of who recorded the demo and what it needs to play. Most write a PWAD whose PORTNAME and
// CMDLINE lumps say so; Woof before 11 writes the same two texts as plain lines.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.hpp"
#include "platform/open_file.hpp"

namespace veldrix::demo {

// How much of a file's end is read with the header (a footer is a few hundred bytes).
inline constexpr std::uint64_t footer_window = 16384;
// The most bytes after a marker, the footer and whatever follows it, for a footer to count.
inline constexpr std::uint64_t largest_footer = 1 << 20;
// The most bytes of a text footer, which fills the rest of the file.
inline constexpr std::uint64_t largest_text_footer = 4096;

inline constexpr std::uint8_t end_marker = 0x80;

// The file's last bytes, from offset to its end.
struct FileTail {
  std::span<const std::uint8_t> bytes;
  std::uint64_t offset = 0;
};

enum class FooterKind { pwad, text };

struct DemoFooter {
  FooterKind kind = FooterKind::pwad;
  std::uint64_t marker = 0;                 // the end marker's offset
  std::optional<std::string> port_name;     // PORTNAME, or a text footer's first line
  std::optional<std::string> command_line;  // CMDLINE, or a text footer's later lines
  bool has_features = false;                // an entry named FEATURES (dsda-doom's signature)
  std::vector<std::string> lump_names;      // the directory's names in order, up to their NUL
};

// The first end marker at a record boundary past records_from (the records being record_size
// bytes each), with at most largest_footer bytes after it, that a PWAD whose directory and lumps
// fit inside the rest of the file follows. Failing that, a text footer: every byte after the
// last marker, when that marker stands at a record boundary. A file that ends in its marker at a
// record boundary has neither, and costs no read. tail holds the file's last bytes; when it does
// not reach back to every place such a marker may stand, the bytes before it are read once (no
// more than largest_footer + 1 of them). A caller that takes no text footer drops one of kind
// text: no PWAD footer would stand in its place. Fails with read_failed.
Outcome<std::optional<DemoFooter>> find_footer(platform::OpenFile& file, std::uint64_t length,
                                               FileTail tail, std::uint64_t records_from,
                                               std::uint64_t record_size);

// The footer right after a marker whose offset the header stores: a PWAD, else a text footer.
// Fails with read_failed.
Outcome<std::optional<DemoFooter>> footer_after_marker(platform::OpenFile& file,
                                                       std::uint64_t length, FileTail tail,
                                                       std::uint64_t marker);

// A lump's text as it may be shown: every byte below 32, and 127, a blank; no trailing blanks.
std::string footer_text(std::span<const std::uint8_t> lump);

// What the footer's command line says of how the demo is played, its words split at blanks:
// - the complevel, the word after the first "-complevel": all digits (shown without leading
//   zeros), or exactly "vanilla", "boom", "mbf" or "mbf21" (shown as written);
// - the IWAD, the word after the first "-iwad" with every '"' removed, after its last '/' or '\';
// - the three switches, each spelled exactly.
struct CommandLineSettings {
  std::optional<std::string> complevel;
  std::optional<std::string> iwad;
  bool respawn = false;
  bool fast = false;
  bool no_monsters = false;
};

CommandLineSettings read_command_line(std::string_view command_line);

// Whether the IWAD is one of Doom's episodes (doom.wad, doom1.wad, doomu.wad, freedoom1.wad,
// udoom.wad), ignoring case.
bool names_doom_iwad(const CommandLineSettings& settings);

}  // namespace veldrix::demo
