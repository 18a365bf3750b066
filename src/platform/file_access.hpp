// Byte-level access to the demo file: the only way the tool touches a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace veldrix::platform {

enum class OpenMode { read_only, read_write };

using FileHandle = int;

class FileAccess {
 public:
  // Opens an existing regular file; never creates one and never blocks. A directory, FIFO or
  // device fails like a missing file. On a case-sensitive file system a name that is not found
  // as it stands is matched component by component ignoring ASCII case.
  virtual std::optional<FileHandle> open_file(const std::string& name, OpenMode mode) = 0;

  // Reads up to out.size() bytes at offset; returns how many existed (fewer at the end of file).
  virtual std::optional<std::size_t> read_at(FileHandle file, std::uint64_t offset,
                                             std::span<std::uint8_t> out) = 0;

  virtual std::optional<std::uint64_t> file_length(FileHandle file) = 0;

  // Writes all the bytes at offset, or fails.
  virtual bool write_at(FileHandle file, std::uint64_t offset,
                        std::span<const std::uint8_t> bytes) = 0;

  virtual bool close_file(FileHandle file) = 0;

 protected:
  ~FileAccess() = default;
};

}  // namespace veldrix::platform
