#include "platform/file_access.hpp"

namespace veldrix::platform {

// Turns open_existing's result into an Outcome: the open file, or open_failed with the result's
// error text.
Outcome<std::unique_ptr<OpenFile>> FileAccess::open_file(const FileName& name, OpenMode mode) {
  FileResult<std::unique_ptr<OpenFile>> opened = open_existing(name, mode);
  if (!opened.value) return RunFailure{FailureKind::open_failed, std::move(opened.error)};
  return std::move(*opened.value);
}

}  // namespace veldrix::platform
