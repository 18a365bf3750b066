// One open demo file. Every failure raises RunFailure; the file is closed on every path.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/file_access.hpp"

namespace veldrix::demo {

class DemoFile {
 public:
  DemoFile(platform::FileAccess& files, const std::string& name, platform::OpenMode mode);
  DemoFile(const DemoFile&) = delete;
  DemoFile& operator=(const DemoFile&) = delete;
  ~DemoFile();

  // Fills out from offset; bytes past the end of the file read as 0.
  void read_at(std::uint64_t offset, std::span<std::uint8_t> out);
  std::uint64_t length();
  void write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  void close();

 private:
  platform::FileAccess& files_;
  platform::FileHandle handle_;
  bool open_ = true;
};

}  // namespace veldrix::demo
