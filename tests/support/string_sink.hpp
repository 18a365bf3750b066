#pragma once

#include <string>

#include "console/console_writer.hpp"

namespace veldrix::testing {

class StringSink final : public console::ByteSink {
 public:
  std::optional<std::string> write(std::string_view bytes) override {
    if (failure) return failure;
    text += bytes;
    return std::nullopt;
  }
  std::string text;
  std::optional<std::string> failure;  // when set, every write fails with this reason
};

// "\r\n" line ends as "\n", for readable expectations.
inline std::string unix_lines(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace veldrix::testing
