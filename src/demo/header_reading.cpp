#include "demo/header_reading.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <span>

#include "common/run_failure.hpp"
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

void check_demo_file(platform::FileAccess& files, const platform::FileName& file_name) {
  files.open_file(file_name, platform::OpenMode::read_only)->close();
}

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

// The header is read, and so is the file's last part, where a footer would stand; a small file
// is read in one piece. The recorded input between them is never read.
DemoHeader read_demo_header(platform::FileAccess& files, const platform::FileName& file_name) {
  const std::unique_ptr<platform::OpenFile> file =
      files.open_file(file_name, platform::OpenMode::read_only);
  const std::uint64_t length = file->length();

  std::array<std::uint8_t, largest_header_size + footer_window> buffer;  // filled as far as read
  HeaderBytes header{};
  FileTail tail;
  if (length <= buffer.size()) {
    const auto whole = std::span(buffer).first(static_cast<std::size_t>(length));
    file->read_at(0, whole);
    std::copy_n(whole.begin(), std::min(whole.size(), header.size()), header.begin());
    tail.bytes = whole;
  } else {
    file->read_at(0, header);
    const auto window = std::span(buffer).first(footer_window);
    tail.offset = length - footer_window;
    file->read_at(tail.offset, window);
    tail.bytes = window;
  }

  const HeaderFormat format = recognise_format(header);
  const std::int16_t players = count_players(header, format);
  if (players == 0) throw RunFailure{FailureKind::no_player_present};
  const std::uint64_t tic_size = format.record_size * static_cast<std::uint64_t>(players);
  std::optional<DemoFooter> footer =
      format.stored_marker ? footer_after_marker(*file, length, tail, *format.stored_marker)
                           : find_footer(*file, length, tail, format.header_end, tic_size);
  file->close();

  const std::optional<std::uint64_t> marker =
      footer ? std::optional<std::uint64_t>(footer->marker) : std::nullopt;
  DemoHeader decoded = decode_header(header, format, std::move(footer));
  if (format.stored_tics) {
    decoded.tics = *format.stored_tics;
  } else if (marker) {
    decoded.tics = tics_before_marker(*marker, format.header_end, tic_size);
  } else {
    decoded.tics = tics_from_length(length, format.header_end, tic_size);
  }
  decoded.seconds = seconds_from_tics(decoded.tics);
  return decoded;
}

}  // namespace veldrix::demo
