#pragma once

#include <string>

#include "console/console_writer.hpp"

namespace veldrix::testing {

class StringSink final : public console::ByteSink {
 public:
  std::optional<console::WriteFailure> write(std::string_view bytes) override {
    if (failure) return console::WriteFailure{*failure, reader_gone};
    text += bytes;
    return std::nullopt;
  }
  std::string text;
  std::optional<std::string> failure;  // when set, every write fails with this reason
  bool reader_gone = false;            // and the failure is a pipe's whose reader has gone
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
