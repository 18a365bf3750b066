#pragma once

#include <string>

#include "console/console_writer.hpp"

namespace veldrix::testing {

class StringSink final : public console::ByteSink {
 public:
  void write(std::string_view bytes) override { text += bytes; }
  std::string text;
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
