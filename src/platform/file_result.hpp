// What a file operation of the platform layer gives back: its value, or the operating system's
// message for why there is none.
#pragma once

#include <optional>
#include <string>

namespace veldrix::platform {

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

}  // namespace veldrix::platform
