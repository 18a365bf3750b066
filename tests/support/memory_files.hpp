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

// A name is looked up as typed, then upper-cased; a failure gives the message a POSIX system
// would. Only a file open for reading and writing can be locked, and only by one handle at once.
class MemoryFiles final : public platform::FileAccess {
 public:
  std::map<std::string, Bytes> files;
  std::set<std::string> read_only;
  bool lock_fails = false;  // every lock fails, as on a file system that has no locks

  platform::FileResult<platform::FileHandle> open_file(const platform::FileName& name,
                                                       platform::OpenMode mode) override;
  platform::FileResult<std::size_t> read_at(platform::FileHandle file, std::uint64_t offset,
                                            std::span<std::uint8_t> out) override;
  platform::FileResult<std::uint64_t> file_length(platform::FileHandle file) override;
  platform::FileStatus write_at(platform::FileHandle file, std::uint64_t offset,
                                std::span<const std::uint8_t> bytes) override;
  platform::FileStatus lock_file(platform::FileHandle file) override;
  platform::FileStatus close_file(platform::FileHandle file) override;

  std::size_t open_count() const { return open_.size(); }
  // Whether a handle open now holds the lock of the file stored under name.
  bool is_locked(const std::string& name) const;
  std::size_t opens = 0;
  std::size_t writes = 0;
  std::size_t locks = 0;

 private:
  struct OpenFile {
    std::string name;
    platform::OpenMode mode;
    bool locked = false;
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
