#pragma once

#include <optional>
#include <string>

#include "demo/demo_footer.hpp"
#include "demo/demo_header.hpp"
#include "demo/header_format.hpp"
#include "platform/file_access.hpp"

namespace veldrix::demo {

// Opens the demo file for reading and closes it again; raises RunFailure when it cannot.
void check_demo_file(platform::FileAccess& files, const platform::FileName& file_name);

// Reads and decodes the header in its own format, counts the players, works out the playing
// time and reads the footer. Raises RunFailure when the file cannot be read or no player is
// present.
DemoHeader read_demo_header(platform::FileAccess& files, const platform::FileName& file_name);

// Decodes the header's fields in the given format and what a footer adds; the playing time is
// left at 0.
DemoHeader decode_header(const HeaderBytes& header, const HeaderFormat& format,
                         std::optional<DemoFooter> footer);

}  // namespace veldrix::demo
