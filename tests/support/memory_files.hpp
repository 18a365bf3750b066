// Demo files held in memory, for driving reads, rewrites and whole runs without a disk.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/file_access.hpp"

namespace veldrix::testing {

using Bytes = std::vector<std::uint8_t>;

class MemoryFiles final : public platform::FileAccess {
 public:
  std::map<std::string, Bytes> files;
  std::set<std::string> read_only;

  std::optional<platform::FileHandle> open_file(const std::string& name,
                                                platform::OpenMode mode) override;
  std::optional<std::size_t> read_at(platform::FileHandle file, std::uint64_t offset,
                                     std::span<std::uint8_t> out) override;
  std::optional<std::uint64_t> file_length(platform::FileHandle file) override;
  bool write_at(platform::FileHandle file, std::uint64_t offset,
                std::span<const std::uint8_t> bytes) override;
  bool close_file(platform::FileHandle file) override;

  std::size_t open_count() const { return open_.size(); }
  std::size_t opens = 0;
  std::size_t writes = 0;

 private:
  struct OpenFile {
    std::string name;
    platform::OpenMode mode;
  };
  std::map<platform::FileHandle, OpenFile> open_;
  platform::FileHandle next_handle_ = 3;
};

// A header of 13 bytes: version, skill, episode, map, deathmatch, respawn, fast, no monsters,
// console player, four player-present bytes.
Bytes header_bytes(std::initializer_list<int> bytes);

// A complete demo: the header, tics × 4 × players bytes of input and the end marker.
Bytes demo_bytes(Bytes header, std::int64_t tics);

}  // namespace veldrix::testing
