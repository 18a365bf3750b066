#include "demo/demo_file.hpp"

#include <algorithm>

#include "common/run_failure.hpp"

namespace veldrix::demo {

namespace {

platform::FileHandle open_or_fail(platform::FileAccess& files, const std::string& name,
                                  platform::OpenMode mode) {
  const std::optional<platform::FileHandle> handle = files.open_file(name, mode);
  if (!handle) throw RunFailure{FailureKind::open_failed};
  return *handle;
}

}  // namespace

DemoFile::DemoFile(platform::FileAccess& files, const std::string& name, platform::OpenMode mode)
    : files_(files), handle_(open_or_fail(files, name, mode)) {}

DemoFile::~DemoFile() {
  if (open_) files_.close_file(handle_);
}

void DemoFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
  const std::optional<std::size_t> got = files_.read_at(handle_, offset, out);
  if (!got) throw RunFailure{FailureKind::read_failed};
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(std::min(*got, out.size())), out.end(),
            std::uint8_t{0});
}

std::uint64_t DemoFile::length() {
  const std::optional<std::uint64_t> length = files_.file_length(handle_);
  if (!length) throw RunFailure{FailureKind::length_failed};
  return *length;
}

void DemoFile::write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (!files_.write_at(handle_, offset, bytes)) throw RunFailure{FailureKind::write_failed};
}

void DemoFile::close() {
  open_ = false;
  if (!files_.close_file(handle_)) throw RunFailure{FailureKind::close_failed};
}

}  // namespace veldrix::demo
