// Demo files held in memory, for driving reads, rewrites and whole runs without a disk.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_access.hpp"
#include "support/demo_builder.hpp"

namespace veldrix::testing {

// A name is looked up as typed, then upper-cased; a failure gives the message a POSIX system
// would. Only a file open for reading and writing can be locked, and only by one open file at
// once. A folder is a path some stored names start with, followed by "/".
class MemoryFiles final : public platform::FileAccess {
 public:
  MemoryFiles() = default;
  MemoryFiles(const MemoryFiles&) = delete;
  MemoryFiles& operator=(const MemoryFiles&) = delete;

  std::map<std::string, Bytes> files;
  std::set<std::string> read_only;
  bool lock_fails = false;  // every lock fails, as on a file system that has no locks
  // The read (counted from 0 over all files) that fails with an input/output error.
  std::optional<std::size_t> failing_read;
  // A read that takes in this byte of the file stored under the name fails, as on a disk with a
  // bad sector there.
  std::map<std::string, std::uint64_t> unreadable_byte;

  std::size_t open_count() const { return open_.size(); }
  // Whether a file open now holds the lock of the file stored under name.
  bool is_locked(const std::string& name) const;
  std::size_t opens = 0;
  std::size_t writes = 0;
  std::size_t locks = 0;
  std::size_t reads = 0;
  std::uint64_t bytes_read = 0;  // of every read, the bytes it gave

  // The stored names below path, in byte order; no folder when no stored name is below it.
  platform::WalkEnd walk_folder(const std::string& path,
                                const platform::FoundVisitor& visit) override;
  bool is_regular_file(const std::string& name) override { return files.contains(name); }

  Outcome<std::unique_ptr<platform::OpenFile>> open_file(const platform::FileName& name,
                                                         platform::OpenMode mode) override;

 private:
  class File;  // one open file, in the set below until it is closed

  std::set<const File*> open_;
};

}  // namespace veldrix::testing
