#include "demo/demo_footer.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "demo/pwad_layout.hpp"

namespace veldrix::demo {

namespace {

// The footer the PWAD at the start of wad makes, when its directory and every lump fit inside it.
std::optional<DemoFooter> read_pwad(std::span<const std::uint8_t> wad, std::uint64_t marker,
                                    bool whole) {
  if (wad.size() < pwad_header_size || std::memcmp(wad.data(), pwad_signature, 4) != 0) {
    return std::nullopt;
  }
  const std::uint64_t size = wad.size();
  const std::uint64_t count = little_endian_32(wad.data() + 4);
  const std::uint64_t directory = little_endian_32(wad.data() + 8);
  if (directory < pwad_header_size || directory > size ||
      count > (size - directory) / pwad_entry_size) {
    return std::nullopt;
  }
  const auto entries = wad.subspan(static_cast<std::size_t>(directory),
                                   static_cast<std::size_t>(count * pwad_entry_size));
  const auto lump_of = [&](std::size_t at) {
    return wad.subspan(little_endian_32(&entries[at]), little_endian_32(&entries[at + 4]));
  };
  for (std::size_t at = 0; at < entries.size(); at += pwad_entry_size) {
    const std::uint64_t offset = little_endian_32(&entries[at]);
    if (offset > size || little_endian_32(&entries[at + 4]) > size - offset) return std::nullopt;
  }
  std::optional<DemoFooter> read(std::in_place);
  DemoFooter& footer = *read;
  footer.marker = marker;
  if (whole) footer.lump_names.reserve(static_cast<std::size_t>(count));
  for (std::size_t at = 0; at < entries.size(); at += pwad_entry_size) {
    const char* name = reinterpret_cast<const char*>(&entries[at + 8]);
    const std::string_view lump_name(name, strnlen(name, lump_name_size));
    if (whole) footer.lump_names.emplace_back(lump_name);
    if (lump_name == "FEATURES" && !footer.has_features) {
      footer.has_features = true;
      if (whole) {
        const std::span<const std::uint8_t> lump = lump_of(at);
        footer.features.emplace(reinterpret_cast<const char*>(lump.data()), lump.size());
      }
    }
    footer.mouselook = footer.mouselook || lump_name == "MLOOK";
    std::optional<std::string>* text = lump_name == "PORTNAME"  ? &footer.port_name
                                       : lump_name == "CMDLINE" ? &footer.command_line
                                                                : nullptr;
    if (text != nullptr && !*text) *text = footer_text(lump_of(at));
  }
  return read;
}

// The bytes a text footer is made of: printable ASCII, tab, CR and LF.
bool is_text_byte(std::uint8_t byte) {
  return (byte >= 0x20 && byte <= 0x7E) || byte == '\t' || byte == '\r' || byte == '\n';
}

// The text footer that text, every byte after the marker, makes. Its first line says who
// recorded the demo; the lines after it, joined by a blank, are its command line. Cleaning turns
// each LF into that blank, so the command line is the cleaned text after the first LF.
std::optional<DemoFooter> read_text_footer(std::span<const std::uint8_t> text,
                                           std::uint64_t marker) {
  if (text.empty() || text.size() > largest_text_footer || text.back() != '\n' ||
      text.front() == '\n' || !std::all_of(text.begin(), text.end(), is_text_byte)) {
    return std::nullopt;
  }
  const auto first_line_end = static_cast<std::size_t>(
      std::find(text.begin(), text.end(), std::uint8_t{'\n'}) - text.begin());
  std::optional<DemoFooter> read(std::in_place);
  DemoFooter& footer = *read;
  footer.kind = FooterKind::text;
  footer.marker = marker;
  footer.port_name = footer_text(text.first(first_line_end));
  const std::span<const std::uint8_t> later_lines = text.subspan(first_line_end + 1);
  if (!later_lines.empty()) footer.command_line = footer_text(later_lines);
  return read;
}

}  // namespace

std::optional<DemoFooter> read_footer(std::span<const std::uint8_t> rest, std::uint64_t marker,
                                      bool whole) {
  if (rest.size() > largest_footer) return std::nullopt;
  std::optional<DemoFooter> footer = read_pwad(rest, marker, whole);
  if (!footer) footer = read_text_footer(rest, marker);
  if (footer && footer->command_line) footer->words = split_command_line(*footer->command_line);
  return footer;
}

std::string footer_text(std::span<const std::uint8_t> lump) {
  const auto shown_as_blank = [](std::uint8_t byte) { return byte < 32 || byte == 127; };
  // The trailing bytes that would show as blanks are left off before the text is made.
  std::size_t size = lump.size();
  while (size > 0 && (lump[size - 1] == ' ' || shown_as_blank(lump[size - 1]))) --size;
  std::string text(reinterpret_cast<const char*>(lump.data()), size);
  for (char& c : text) {
    if (shown_as_blank(static_cast<std::uint8_t>(c))) c = ' ';
  }
  return text;
}

}  // namespace veldrix::demo
