/*
 * Turns the platform's file results into plain values or a thrown RunFailure whose kind tells
 * which step failed. The constructor obtains the handle that the other methods use, and open_
 * tells the destructor whether it still has to close it.
 */
#include "demo/demo_file.hpp"

#include <algorithm>

#include "common/run_failure.hpp"

namespace veldrix::demo {

namespace {

platform::FileHandle open_or_fail(platform::FileAccess& files, const platform::FileName& name,
                                  platform::OpenMode mode) {
  platform::FileResult<platform::FileHandle> opened = files.open_file(name, mode);
  if (!opened.value) throw RunFailure{FailureKind::open_failed, std::move(opened.error)};
  return *opened.value;
}

void fail_unless_done(platform::FileStatus status, FailureKind kind) {
  if (!status.done) throw RunFailure{kind, std::move(status.error)};
}

}  // namespace

// A failed open throws from the initializer, so the destructor does not run and no handle is left
// to close.
DemoFile::DemoFile(platform::FileAccess& files, const platform::FileName& name,
                   platform::OpenMode mode)
    : files_(files), handle_(open_or_fail(files, name, mode)) {}

DemoFile::~DemoFile() {
  // The status is dropped here, since a destructor must not throw; call close() to learn of a
  // failure.
  if (open_) files_.close_file(handle_);
}

void DemoFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
  platform::FileResult<std::size_t> got = files_.read_at(handle_, offset, out);
  if (!got.value) throw RunFailure{FailureKind::read_failed, std::move(got.error)};
  // After 4 bytes read into a span of 10, bytes 4 to 9 become 0.
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(std::min(*got.value, out.size())), out.end(),
            std::uint8_t{0});
}

std::uint64_t DemoFile::length() {
  platform::FileResult<std::uint64_t> length = files_.file_length(handle_);
  if (!length.value) throw RunFailure{FailureKind::length_failed, std::move(length.error)};
  return *length.value;
}

void DemoFile::write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  fail_unless_done(files_.write_at(handle_, offset, bytes), FailureKind::write_failed);
}

void DemoFile::lock() {
  fail_unless_done(files_.lock_file(handle_), FailureKind::lock_failed);
}

void DemoFile::close() {
  // Cleared first, so that when closing fails and throws, the destructor does not close the handle
  // again.
  open_ = false;
  fail_unless_done(files_.close_file(handle_), FailureKind::close_failed);
}

}  // namespace veldrix::demo
