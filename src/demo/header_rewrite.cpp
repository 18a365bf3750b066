#include "demo/header_rewrite.hpp"

#include <span>

#include "common/run_failure.hpp"
#include "demo/demo_file.hpp"
#include "demo/demo_header.hpp"

namespace veldrix::demo {

namespace {

constexpr std::int16_t highest_map_byte = 255;

std::uint8_t next_console_player(std::uint8_t console_player, std::int16_t player_count) {
  const int next = console_player + 1;
  return next > player_count - 1 ? std::uint8_t{0} : static_cast<std::uint8_t>(next);
}

}  // namespace

RewriteResult rewrite_demo_header(platform::FileAccess& files, const platform::FileName& file_name,
                                  const RewriteRequest& request) {
  HeaderBytes header{};
  {
    DemoFile file(files, file_name, platform::OpenMode::read_write);
    file.read_at(0, header);
    file.close();
  }
  const std::int16_t player_count = count_players(header);
  if (player_count == 0) throw RunFailure{FailureKind::no_player_present};
  if (header[version_byte] >= first_later_engine_version) {
    throw RunFailure{FailureKind::unknown_format_rewrite};
  }

  const RewriteResult result{header[map_byte]};
  if (request.new_map) {
    if (*request.new_map < 0 || *request.new_map > highest_map_byte) {
      throw RunFailure{FailureKind::level_not_storable};
    }
    header[map_byte] = static_cast<std::uint8_t>(*request.new_map);
  }
  if (request.move_viewer) {
    header[console_player_byte] = next_console_player(header[console_player_byte], player_count);
  }

  DemoFile file(files, file_name, platform::OpenMode::read_write);
  file.write_at(0, std::span(header).first(rewritten_size));
  file.close();
  return result;
}

}  // namespace veldrix::demo
