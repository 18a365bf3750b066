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
// recorded the demo; the lines after it, joined by one blank, are its command line: a line ends at
// LF, or CR LF, and an empty line adds nothing.
std::optional<DemoFooter> read_text_footer(std::span<const std::uint8_t> text,
                                           std::uint64_t marker) {
  if (text.empty() || text.size() > largest_text_footer || text.back() != '\n' ||
      text.front() == '\n' || !std::all_of(text.begin(), text.end(), is_text_byte)) {
    return std::nullopt;
  }
  const auto line_end = [&](std::size_t from) {
    return static_cast<std::size_t>(std::find(text.begin() + static_cast<std::ptrdiff_t>(from),
                                              text.end(), std::uint8_t{'\n'}) -
                                    text.begin());
  };
  // A line without its CR LF or LF.
  const auto line = [&](std::size_t from, std::size_t end) {
    if (end > from && text[end - 1] == '\r') --end;
    return text.subspan(from, end - from);
  };
  std::optional<DemoFooter> read(std::in_place);
  DemoFooter& footer = *read;
  footer.kind = FooterKind::text;
  footer.marker = marker;
  const std::size_t first_end = line_end(0);
  footer.port_name = footer_text(line(0, first_end));
  if (first_end + 1 == text.size()) return read;
  std::string joined;
  for (std::size_t from = first_end + 1; from < text.size();) {
    const std::size_t end = line_end(from);
    const std::string later = footer_text(line(from, end));
    if (!later.empty()) {
      if (!joined.empty()) joined += ' ';
      joined += later;
    }
    from = end + 1;
  }
  footer.command_line = std::move(joined);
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
