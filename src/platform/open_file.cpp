#include "platform/open_file.hpp"

#include <algorithm>
#include <utility>

#include "platform/file_access.hpp"

namespace veldrix::platform {

namespace {

Outcome<void> done_or(FileStatus status, FailureKind kind) {
  if (!status.done) return RunFailure{kind, std::move(status.error)};
  return {};
}

}  // namespace

Outcome<void> OpenFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
  FileResult<std::size_t> got = read_up_to(offset, out);
  if (!got.value) return RunFailure{FailureKind::read_failed, std::move(got.error)};
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(std::min(*got.value, out.size())), out.end(),
            std::uint8_t{0});
  return {};
}

Outcome<std::uint64_t> OpenFile::length() {
  FileResult<std::uint64_t> length = file_length();
  if (!length.value) return RunFailure{FailureKind::length_failed, std::move(length.error)};
  return *length.value;
}

Outcome<void> OpenFile::write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  return done_or(write_all(offset, bytes), FailureKind::write_failed);
}

Outcome<void> OpenFile::lock() {
  return done_or(lock_whole_file(), FailureKind::lock_failed);
}

Outcome<void> OpenFile::close() {
  return done_or(close_handle(), FailureKind::close_failed);
}

const std::string& OpenFile::found_as(const FileName& name) const {
  if (!other_spelling_.empty()) return other_spelling_;
  return by_bare_name_ ? name.bare : name.typed;
}

}  // namespace veldrix::platform
