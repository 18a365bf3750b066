#include "platform/open_file.hpp"

#include <algorithm>
#include <utility>

#include "common/run_failure.hpp"
#include "platform/file_access.hpp"

namespace veldrix::platform {

namespace {

void fail_unless_done(FileStatus status, FailureKind kind) {
  if (!status.done) throw RunFailure{kind, std::move(status.error)};
}

}  // namespace

void OpenFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
  FileResult<std::size_t> got = read_up_to(offset, out);
  if (!got.value) throw RunFailure{FailureKind::read_failed, std::move(got.error)};
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(std::min(*got.value, out.size())), out.end(),
            std::uint8_t{0});
}

std::uint64_t OpenFile::length() {
  FileResult<std::uint64_t> length = file_length();
  if (!length.value) throw RunFailure{FailureKind::length_failed, std::move(length.error)};
  return *length.value;
}

void OpenFile::write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  fail_unless_done(write_all(offset, bytes), FailureKind::write_failed);
}

void OpenFile::lock() {
  fail_unless_done(lock_whole_file(), FailureKind::lock_failed);
}

void OpenFile::close() {
  fail_unless_done(close_handle(), FailureKind::close_failed);
}

const std::string& OpenFile::found_as(const FileName& name) const {
  if (!other_spelling_.empty()) return other_spelling_;
  return by_bare_name_ ? name.bare : name.typed;
}

}  // namespace veldrix::platform
