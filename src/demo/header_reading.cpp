#include "demo/header_reading.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "common/run_failure.hpp"
#include "demo/demo_file.hpp"
#include "demo/playing_time.hpp"

namespace veldrix::demo {

std::int16_t count_players(const HeaderBytes& header) {
  const auto present = std::span(header).subspan(first_player_present_byte, player_slots);
  return static_cast<std::int16_t>(std::count(present.begin(), present.end(), std::uint8_t{1}));
}

void check_demo_file(platform::FileAccess& files, const platform::FileName& file_name) {
  DemoFile file(files, file_name, platform::OpenMode::read_only);
  file.close();
}

DemoHeader decode_header(const HeaderBytes& header) {
  DemoHeader decoded;
  decoded.version = header[version_byte];
  decoded.skill_number = static_cast<std::int16_t>(header[skill_byte] + 1);
  decoded.episode = header[episode_byte];
  decoded.mission = header[map_byte];
  decoded.respawn = header[respawn_byte];
  decoded.fast = header[fast_byte];
  decoded.no_monsters = header[no_monsters_byte];
  decoded.console_player = header[console_player_byte];
  decoded.player_count = count_players(header);
  return decoded;
}

// The header is read, and so is the file's last part, where a PWAD footer would stand; a small
// file is read in one piece. The recorded input between them is never read.
DemoHeader read_demo_header(platform::FileAccess& files, const platform::FileName& file_name) {
  DemoFile file(files, file_name, platform::OpenMode::read_only);
  const std::uint64_t length = file.length();

  std::array<std::uint8_t, header_size + footer_window> buffer;  // filled only as far as read
  HeaderBytes header{};
  std::span<const std::uint8_t> tail;
  std::uint64_t tail_offset = 0;
  if (length <= buffer.size()) {
    const auto whole = std::span(buffer).first(static_cast<std::size_t>(length));
    file.read_at(0, whole);
    std::copy_n(whole.begin(), std::min(whole.size(), header.size()), header.begin());
    tail = whole;
  } else {
    file.read_at(0, header);
    tail_offset = length - footer_window;
    const auto window = std::span(buffer).first(footer_window);
    file.read_at(tail_offset, window);
    tail = window;
  }
  file.close();

  DemoHeader decoded = decode_header(header);
  if (decoded.player_count == 0) throw RunFailure{FailureKind::no_player_present};
  decoded.tics = tics_before_footer(tail, tail_offset, decoded.player_count)
                     .value_or(tics_from_length(length, decoded.player_count));
  decoded.seconds = seconds_from_tics(decoded.tics);
  return decoded;
}

}  // namespace veldrix::demo
