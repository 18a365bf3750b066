// One open demo file. Every failure raises RunFailure with the operating system's message; the
// file is closed on every path.
#pragma once

#include <cstdint>
#include <span>

#include "platform/file_access.hpp"

namespace veldrix::demo {

class DemoFile {
 public:
  DemoFile(platform::FileAccess& files, const platform::FileName& name, platform::OpenMode mode);
  DemoFile(const DemoFile&) = delete;
  DemoFile& operator=(const DemoFile&) = delete;
  ~DemoFile();

  // Fills out from offset; bytes past the end of the file read as 0.
  void read_at(std::uint64_t offset, std::span<std::uint8_t> out);
  std::uint64_t length();
  void write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // Takes the exclusive lock of a file opened for reading and writing, waiting while another
  // run holds it; it is released when the file is closed.
  void lock();
  void close();

 private:
  platform::FileAccess& files_;
  platform::FileHandle handle_;
  bool open_ = true;
};

}  // namespace veldrix::demo
