// The footer that today's engines append after a demo's end marker: what it says of who recorded
// the demo and what it needs to play, and of the recording itself. Most write a PWAD whose lumps
// say so; Woof before 11 writes plain lines of text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "demo/command_words.hpp"

namespace veldrix::demo {

// The most bytes after a marker, the footer and whatever follows it, for a footer to count.
inline constexpr std::uint64_t largest_footer = 1 << 20;
// The most bytes of a text footer, which fills the rest of the file.
inline constexpr std::uint64_t largest_text_footer = 4096;

inline constexpr std::uint8_t end_marker = 0x80;

enum class FooterKind { pwad, text };

struct DemoFooter {
  FooterKind kind = FooterKind::pwad;
  std::uint64_t marker = 0;                 // the end marker's offset
  std::optional<std::string> port_name;     // PORTNAME, or a text footer's first line
  std::optional<std::string> command_line;  // CMDLINE, or a text footer's later lines
  CommandWords words;                       // the command line, split
  std::vector<std::string> lump_names;      // the directory's names in order, up to their NUL
  // dsda-doom's FEATURES lump as stored (what was used, and the signature), and whether there
  // was an entry of that name at all.
  std::optional<std::string> features;
  bool has_features = false;
  bool mouselook = false;  // PrBoom+'s MLOOK lump: the player looked up or down
};

// The footer that rest, every byte after the marker at offset marker, makes: a PWAD that starts
// right there, whose directory and every lump fit inside rest; else Woof's text: 1 to
// largest_text_footer bytes of printable ASCII, tab, CR or LF, ending in LF, with at least one
// byte before the first LF. No footer when rest is longer than largest_footer. The first entry
// of a name counts, its name matched exactly up to its first NUL. The lumps' names and the
// FEATURES lump's text are kept when asked for: the report needs neither.
std::optional<DemoFooter> read_footer(std::span<const std::uint8_t> rest, std::uint64_t marker,
                                      bool whole = true);

// A lump's text as it may be shown: every byte below 32, and 127, a blank; no trailing blanks.
std::string footer_text(std::span<const std::uint8_t> lump);

}  // namespace veldrix::demo
