// Byte-level access to the demo file: the only way the tool touches a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace veldrix::platform {

enum class OpenMode { read_only, read_write };

using FileHandle = int;

// The demo file's name in its two spellings: as the user typed it and upper-cased, both cut from
// the command tail at the same place and completed with ".LMP" by the same rule.
struct FileName {
  std::string typed;
  std::string upper;

  FileName(std::string as_typed, std::string upper_cased)
      : typed(std::move(as_typed)), upper(std::move(upper_cased)) {}
  // A name with one spelling, for callers that have no other.
  FileName(const char* name) : typed(name), upper(name) {}
  FileName(const std::string& name) : typed(name), upper(name) {}
};

// A value, or the operating system's message ("Permission denied") for why there is none.
template <typename Value>
struct FileResult {
  std::optional<Value> value;
  std::string error = {};
};

// An operation that gives no value: done, or the operating system's message.
struct FileStatus {
  bool done = false;
  std::string error = {};
};

// The text given for an open file that is no regular file (a FIFO or a device).
inline constexpr const char* not_regular_file_text = "not a regular file";

class FileAccess {
 public:
  // Opens an existing regular file; never creates one and never blocks. A directory, FIFO or
  // device is refused. On a case-sensitive file system the name is tried as typed, then
  // upper-cased, then matched component by component ignoring ASCII case; a file system that
  // ignores case opens the name as typed.
  virtual FileResult<FileHandle> open_file(const FileName& name, OpenMode mode) = 0;

  // Reads up to out.size() bytes at offset; gives how many existed (fewer at the end of file).
  virtual FileResult<std::size_t> read_at(FileHandle file, std::uint64_t offset,
                                          std::span<std::uint8_t> out) = 0;

  virtual FileResult<std::uint64_t> file_length(FileHandle file) = 0;

  // Writes all the bytes at offset, or fails.
  virtual FileStatus write_at(FileHandle file, std::uint64_t offset,
                              std::span<const std::uint8_t> bytes) = 0;

  // Takes an exclusive lock on a file open for reading and writing, waiting while another run
  // holds it. Closing the file releases it. Readers that take no lock are never held up.
  virtual FileStatus lock_file(FileHandle file) = 0;

  virtual FileStatus close_file(FileHandle file) = 0;

 protected:
  ~FileAccess() = default;
};

}  // namespace veldrix::platform
