// Where a demo's records end and what footer follows them, worked out again for the whole-run
// fuzzer from the rules alone, byte by byte and without the tool's code. The records end at the
// first end marker (0x80) at the start of a record after the header; after a DSDA prefix, at the
// offset the prefix stores, when that byte is a marker. The footer is every byte after that
// marker, at most 1 MiB of them: a PWAD that starts right there whose directory and lumps fit
// inside them, else (for a header a family claims) Woof's text footer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fake_demo_file.hpp"

namespace veldrix::fuzzing {

struct ModelFooter {
  bool text = false;
  std::optional<std::string> command_line;  // as shown: CMDLINE, or the text's later lines
};

// What the reading needs of a header's layout.
struct ModelLayout {
  std::uint64_t records_from = 0;  // the header's end
  std::uint64_t record_size = 4;
  std::optional<std::uint64_t> stored_marker;  // a DSDA prefix's
  bool recognised = false;                     // only then may a text footer count
};

struct ModelEnd {
  std::optional<std::uint64_t> marker;
  std::optional<ModelFooter> footer;
};

ModelEnd model_records_end(const FakeDemoFile& file, const ModelLayout& layout);

// The complevel a command line as shown gives: the word after the first "-complevel" (words
// parted by blanks outside double quotes, the quotes taken away), all digits without leading
// zeros or one of Woof's four words.
std::optional<std::string> model_complevel(std::string_view command_line);

}  // namespace veldrix::fuzzing
