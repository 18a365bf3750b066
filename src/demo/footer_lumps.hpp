// The footer lumps that tell of the recording itself: dsda-doom's FEATURES (what was used, and
// the signature) and PrBoom+'s MLOOK (the player looked up or down).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/outcome.hpp"
#include "platform/open_file.hpp"

namespace veldrix::demo {

struct FooterLumps {
  std::optional<std::string> features;  // the FEATURES lump's bytes as stored
  bool mouselook = false;               // a lump named MLOOK
};

// The lumps of the PWAD that starts right after the end marker at marker, when its directory and
// every lump fit inside the file and it is no larger than a footer is looked for; the first lump
// of a name counts, its name matched exactly up to its first NUL. Memory stays the same whatever
// the directory's length. Fails with read_failed or length_failed.
Outcome<std::optional<FooterLumps>> read_footer_lumps(platform::OpenFile& file,
                                                      std::uint64_t marker);

}  // namespace veldrix::demo
