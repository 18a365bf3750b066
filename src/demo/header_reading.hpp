#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/outcome.hpp"
#include "demo/demo_footer.hpp"
#include "demo/demo_header.hpp"
#include "demo/header_format.hpp"
#include "platform/open_file.hpp"

namespace veldrix::demo {

// What one read of a demo file gives: its first bytes, its length, its format, and its footer.
struct DemoContents {
  std::uint64_t length = 0;
  HeaderBytes header{};
  HeaderFormat format;
  std::int16_t players = 0;
  std::optional<DemoFooter> footer;  // looked for only when a player is present
  std::optional<std::uint8_t> last_byte;
};

// Reads the header and the file's last part, where a footer would stand (a small file in one
// piece; the recorded input between them is never read). Fails for a file that is no demo
// (wad_file, zdoom_demo, eternity_demo, zip_archive), before anything is made of its bytes, and
// when the file cannot be read (length_failed, read_failed).
Outcome<DemoContents> read_demo_contents(platform::OpenFile& file);

// The header's fields in its format, what the footer adds, the playing time and the warnings,
// from contents whose header may have been rewritten since they were read. Fails with
// no_player_present when no player is present. The footer's texts move into the report.
Outcome<DemoHeader> describe_demo(DemoContents&& contents);

// Both of the above: the report of a demo file.
Outcome<DemoHeader> read_demo_header(platform::OpenFile& file);

// Decodes the header's fields in the given format and what a footer adds; the playing time is
// left at 0.
DemoHeader decode_header(const HeaderBytes& header, const HeaderFormat& format,
                         std::optional<DemoFooter> footer);

}  // namespace veldrix::demo
