/*
 * Fills a buffer whole or fails, by way of read_up_to, and chooses which spelling of the name to
 * report.
 */
#include "platform/open_file.hpp"

#include "platform/file_access.hpp"

namespace veldrix::platform {

Outcome<void> OpenFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
  const Outcome<std::size_t> got = read_up_to(offset, out);
  if (!got) return got.failure();
  if (*got < out.size()) return RunFailure{FailureKind::file_changed};
  return {};
}

const std::string& OpenFile::found_as(const FileName& name) const {
  // A spelling set by the file access comes before the bare and typed names.
  if (!other_spelling_.empty()) return other_spelling_;
  return by_bare_name_ ? name.bare : name.typed;
}

}  // namespace veldrix::platform
