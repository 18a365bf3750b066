#pragma once

#include <string>

#include "demo/demo_header.hpp"
#include "platform/file_access.hpp"

namespace veldrix::demo {

// Opens the demo file for reading and closes it again; raises RunFailure when it cannot.
void check_demo_file(platform::FileAccess& files, const platform::FileName& file_name);

// Reads and decodes the header, counts the players and works out the playing time. Raises
// RunFailure when the file cannot be read or no player is present.
DemoHeader read_demo_header(platform::FileAccess& files, const platform::FileName& file_name);

// Decodes the header bytes; the playing time is left at 0.
DemoHeader decode_header(const HeaderBytes& header);

}  // namespace veldrix::demo
