// The footer a demo file holds, worked out again for the whole-run fuzzer from the rules alone,
// byte by byte and without the tool's code: the first end marker at a record boundary, with at
// most 1 MiB after it, that a PWAD whose directory and lumps fit inside the rest of the file
// follows; else a text footer after the last marker; none in a file that ends in its marker at a
// record boundary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fake_demo_file.hpp"

namespace veldrix::fuzzing {

struct ModelFooter {
  std::uint64_t marker = 0;
  bool text = false;
  std::optional<std::string> command_line;  // the raw bytes of CMDLINE, or of the later lines
};

std::optional<ModelFooter> model_footer(const FakeDemoFile& file, std::uint64_t records_from,
                                        std::uint64_t record_size);

// The complevel a command line gives: the word after the first "-complevel" (words split at
// control bytes and blanks), all digits without leading zeros or one of Woof's four words.
std::optional<std::string> model_complevel(std::string_view command_line);

}  // namespace veldrix::fuzzing
