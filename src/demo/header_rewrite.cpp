#include "demo/header_rewrite.hpp"

#include <algorithm>
#include <span>
#include <string_view>

#include "demo/demo_footer.hpp"
#include "demo/header_format.hpp"
#include "demo/header_reading.hpp"

namespace veldrix::demo {

namespace {

constexpr std::int16_t highest_map_byte = 255;
constexpr std::int16_t highest_doom_map = 9;

// The first present slot after the viewer's, in slot order, past the last slot back to the first.
// A viewer on no slot (4 or more) moves to the first present one. At least one slot is present.
std::uint8_t next_present_player(std::span<const std::uint8_t> slots, std::uint8_t viewer) {
  const std::size_t from = viewer < slots.size() ? viewer + 1u : 0u;
  for (std::size_t step = 0; step < slots.size(); ++step) {
    const std::size_t slot = (from + step) % slots.size();
    if (slots[slot] == 1) return static_cast<std::uint8_t>(slot);
  }
  return viewer;
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The map's lump name in a UMAPINFO prefix follows the new map: "MAPnn" stays "MAP" with two
// digits, "ExMy" keeps its episode; any other name stays as it is.
void rename_map(std::span<std::uint8_t> name, std::int16_t map) {
  const auto text = reinterpret_cast<const char*>(name.data());
  const std::string_view current(
      text, static_cast<std::size_t>(std::find(text, text + name.size(), '\0') - text));
  std::string renamed;
  const std::string number = std::to_string(map);
  if (current.size() == 5 && current.starts_with("MAP") && all_digits(current.substr(3))) {
    renamed = "MAP" + std::string(number.size() < 2 ? 1 : 0, '0') + number;
  } else if (current.size() > 3 && current[0] == 'E' && all_digits(current.substr(1, 1)) &&
             current[2] == 'M' && all_digits(current.substr(3))) {
    renamed = std::string(current.substr(0, 3)) + number;
  } else {
    return;
  }
  std::fill(name.begin(), name.end(), std::uint8_t{0});
  std::copy_n(renamed.begin(), std::min(renamed.size(), name.size()), name.begin());
}

// The part of the header a rewrite may change: from the first of the map byte, the map's lump
// name and the viewer's byte to past the last of them.
struct ChangedPart {
  std::size_t from;
  std::size_t to;
};

ChangedPart changed_part(const HeaderFormat& format) {
  ChangedPart part{format.map, format.map + 1};
  const auto take_in = [&](std::size_t at, std::size_t size) {
    part.from = std::min(part.from, at);
    part.to = std::max(part.to, at + size);
  };
  if (format.map_name) take_in(*format.map_name, map_name_size);
  if (format.console_player) take_in(*format.console_player, 1);
  return part;
}

// Writes each run of bytes in the part that differs between before and after, and nothing else;
// tells whether there was one.
Outcome<bool> write_changes(platform::OpenFile& file, const HeaderBytes& before,
                            const HeaderBytes& after, ChangedPart part) {
  bool changed = false;
  std::size_t at = part.from;
  while (at < part.to) {
    if (before[at] == after[at]) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < part.to && before[end] != after[end]) ++end;
    if (Outcome<void> written = file.write_at(at, std::span(after).subspan(at, end - at));
        !written) {
      return std::move(written).failure();
    }
    changed = true;
    at = end;
  }
  return changed;
}

// A demo that is plainly of Doom, whose episodes have nine maps: the 7-byte header, an episode
// past the first, or a Doom IWAD named on the footer's command line.
bool plainly_doom(const DemoContents& contents) {
  if (contents.format.doom_only || contents.header[contents.format.episode] > 1) return true;
  return contents.footer && names_doom_iwad(contents.footer->words);
}

// The refusal of a rewrite that request cannot make of contents, before anything is written.
std::optional<RunFailure> refusal(const DemoContents& contents, const RewriteRequest& request) {
  const HeaderFormat& format = contents.format;
  if (request.new_map && (*request.new_map < 0 || *request.new_map > highest_map_byte)) {
    return RunFailure{FailureKind::level_not_storable};
  }
  if (request.new_map == 0) return RunFailure{FailureKind::level_zero};
  if (contents.length == 0) return RunFailure{FailureKind::empty_file};
  if (contents.header_cut) return RunFailure{FailureKind::header_cut};
  if (contents.players == 0) return RunFailure{FailureKind::no_player_present};
  if (!format.recognised) {
    // A header no family claims is read with the 13-byte layout, which has its version byte.
    return RunFailure{FailureKind::unknown_format_rewrite,
                      std::to_string(contents.header[format.version.value_or(0)])};
  }
  if (request.new_map && *request.new_map > highest_doom_map && plainly_doom(contents)) {
    return RunFailure{FailureKind::map_beyond_episode, std::to_string(*request.new_map)};
  }
  if (request.move_viewer && !format.console_player) {
    return RunFailure{FailureKind::no_viewer_in_header};
  }
  return std::nullopt;
}

}  // namespace

Outcome<RewriteOutcome> rewrite_demo_header(platform::OpenFile& file,
                                            const RewriteRequest& request) {
  // Locked for the whole read-modify-write: a second run at once waits for this one and then
  // reads what it wrote.
  if (Outcome<void> locked = file.lock(); !locked) return std::move(locked).failure();
  Outcome<DemoContents> read = read_demo_contents(file);
  if (!read) return std::move(read).failure();
  DemoContents& contents = *read;
  if (std::optional<RunFailure> refused = refusal(contents, request)) return std::move(*refused);
  const HeaderBytes& header = contents.header;
  const HeaderFormat& format = contents.format;

  const RewriteResult before{
      header[format.map],
      static_cast<std::int16_t>(format.console_player ? header[*format.console_player] : 0)};
  HeaderBytes rewritten = header;
  if (request.new_map) {
    rewritten[format.map] = static_cast<std::uint8_t>(*request.new_map);
    if (format.map_name) {
      rename_map(std::span(rewritten).subspan(*format.map_name, map_name_size), *request.new_map);
    }
  }
  if (request.move_viewer) {
    rewritten[*format.console_player] =
        next_present_player(std::span(header).subspan(format.first_player_slot, player_slots),
                            header[*format.console_player]);
  }

  const Outcome<bool> changed = write_changes(file, header, rewritten, changed_part(format));
  if (!changed) return changed.failure();
  contents.header = rewritten;
  const bool signed_by_dsda = contents.footer && contents.footer->has_features;
  Outcome<DemoHeader> described = describe_demo(contents);
  if (!described) return std::move(described).failure();
  RewriteOutcome outcome{before, std::move(*described), *changed};
  if (*changed && signed_by_dsda) {
    outcome.header.warnings.emplace_back("patched: its DSDA signature no longer verifies");
  }
  return outcome;
}

}  // namespace veldrix::demo
