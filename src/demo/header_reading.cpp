#include "demo/header_reading.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "demo/foreign_file.hpp"
#include "demo/playing_time.hpp"

namespace veldrix::demo {

namespace {

// A field the format does not store reads as 0.
std::int16_t field(const HeaderBytes& header, std::optional<std::size_t> offset) {
  return offset ? header[*offset] : std::int16_t{0};
}

std::string_view prefix_label(HeaderPrefix prefix) {
  switch (prefix) {
    case HeaderPrefix::dsda:
      return "DSDA, ";
    case HeaderPrefix::umapinfo:
      return "UMAPINFO, ";
    case HeaderPrefix::none:
      break;
  }
  return "";
}

// The Format line's text: the family's name, and the complevel the footer gives or else the
// format's own. The Doom 1.4 .. 1.10 formats, which cannot say their complevel, name themselves
// only when the footer gives one; a header no family claims never does.
std::optional<std::string> format_text(const HeaderFormat& format,
                                       const std::optional<std::string>& footer_complevel) {
  if (!format.recognised || (!format.named_without_footer && !footer_complevel)) {
    return std::nullopt;
  }
  constexpr std::string_view complevel_label = ", complevel ";
  std::string text;
  text.reserve(64);
  text += prefix_label(format.prefix);
  text += format.name;
  if (footer_complevel) {
    text += complevel_label;
    text += *footer_complevel;
  } else if (format.complevel) {
    text += complevel_label;
    text += std::to_string(*format.complevel);
  }
  return text;
}

}  // namespace

DemoHeader decode_header(const HeaderBytes& header, const HeaderFormat& format,
                         std::optional<DemoFooter> footer) {
  DemoHeader decoded;
  if (format.version) decoded.version = header[*format.version];
  // The skill is the one field decoded to the number shown (byte 0 is skill 1): the report's
  // name table and the header's own record count from 1. Players stay 0-based here, as the
  // header and the rewrite count slots; the report adds 1 where it prints one.
  decoded.skill_number = static_cast<std::int16_t>(header[format.skill] + 1);
  decoded.episode = header[format.episode];
  decoded.mission = header[format.map];
  decoded.respawn = field(header, format.respawn);
  decoded.fast = field(header, format.fast);
  decoded.no_monsters = field(header, format.no_monsters);
  decoded.console_player = field(header, format.console_player);
  decoded.player_count = count_players(header, format);
  if (format.recognised && format.deathmatch) decoded.deathmatch = header[*format.deathmatch];

  // The footer of a header no family claims is used for its tics alone.
  if (!format.recognised || !footer) {
    decoded.format = format_text(format, std::nullopt);
    return decoded;
  }
  const CommandLineSettings settings =
      read_command_line(footer->command_line ? std::string_view(*footer->command_line) : "");
  // A header that stores no switches is played with those of the footer's command line.
  if (!format.respawn) decoded.respawn = settings.respawn;
  if (!format.fast) decoded.fast = settings.fast;
  if (!format.no_monsters) decoded.no_monsters = settings.no_monsters;
  decoded.format = format_text(format, settings.complevel);
  decoded.recorded_by = std::move(footer->port_name);
  decoded.command_line = std::move(footer->command_line);
  return decoded;
}

Outcome<DemoContents> read_demo_contents(platform::OpenFile& file) {
  const Outcome<std::uint64_t> file_length = file.length();
  if (!file_length) return file_length.failure();
  DemoContents contents;
  contents.length = *file_length;
  const std::uint64_t length = contents.length;

  std::array<std::uint8_t, largest_header_size + footer_window> buffer;  // filled as far as read
  HeaderBytes& header = contents.header;
  FileTail tail;
  if (length <= buffer.size()) {
    const auto whole = std::span(buffer).first(static_cast<std::size_t>(length));
    if (Outcome<void> read = file.read_at(0, whole); !read) return std::move(read).failure();
    std::copy_n(whole.begin(), std::min(whole.size(), header.size()), header.begin());
    tail.bytes = whole;
  } else {
    if (Outcome<void> read = file.read_at(0, header); !read) return std::move(read).failure();
    const auto window = std::span(buffer).first(footer_window);
    tail.offset = length - footer_window;
    if (Outcome<void> read = file.read_at(tail.offset, window); !read) {
      return std::move(read).failure();
    }
    tail.bytes = window;
  }
  if (const std::optional<FailureKind> foreign = foreign_file_kind(header, length)) {
    return RunFailure{*foreign};
  }
  if (!tail.bytes.empty()) contents.last_byte = tail.bytes.back();

  contents.format = recognise_format(header);
  const HeaderFormat& format = contents.format;
  contents.players = count_players(header, format);
  if (contents.players == 0) return contents;
  const std::uint64_t tic_size = format.record_size * static_cast<std::uint64_t>(contents.players);
  Outcome<std::optional<DemoFooter>> footer =
      format.stored_marker ? footer_after_marker(file, length, tail, *format.stored_marker)
                           : find_footer(file, length, tail, format.header_end, tic_size);
  if (!footer) return std::move(footer).failure();
  contents.footer = std::move(*footer);
  // Only a demo of a known format is taken to end in the text Woof writes after it.
  if (!format.recognised && contents.footer && contents.footer->kind == FooterKind::text) {
    contents.footer.reset();
  }
  return contents;
}

Outcome<DemoHeader> describe_demo(DemoContents&& contents) {
  if (contents.players == 0) return RunFailure{FailureKind::no_player_present};
  const HeaderFormat& format = contents.format;
  const std::uint64_t tic_size = format.record_size * static_cast<std::uint64_t>(contents.players);
  const std::optional<std::uint64_t> marker =
      contents.footer ? std::optional<std::uint64_t>(contents.footer->marker) : std::nullopt;
  DemoHeader decoded = decode_header(contents.header, format, std::move(contents.footer));
  if (format.stored_tics) {
    decoded.tics = *format.stored_tics;
  } else if (marker) {
    decoded.tics = tics_before_marker(*marker, format.header_end, tic_size);
  } else {
    decoded.tics = tics_from_length(contents.length, format.header_end, tic_size);
  }
  decoded.seconds = seconds_from_tics(decoded.tics);
  // A demo that was cut short ends without its marker. A DSDA prefix says where its marker is.
  const bool ends_in_marker =
      contents.last_byte == end_marker && contents.length > format.header_end;
  if (format.recognised && !marker && format.prefix != HeaderPrefix::dsda && !ends_in_marker) {
    decoded.warnings.emplace_back("no end marker: the demo may be cut short");
  }
  return decoded;
}

Outcome<DemoHeader> read_demo_header(platform::OpenFile& file) {
  Outcome<DemoContents> contents = read_demo_contents(file);
  if (!contents) return std::move(contents).failure();
  return describe_demo(std::move(*contents));
}

}  // namespace veldrix::demo
