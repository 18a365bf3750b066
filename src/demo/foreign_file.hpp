// Files that are no demo: told by their own first bytes, before anything is read as a header.
#pragma once

#include <cstdint>
#include <optional>

#include "common/run_failure.hpp"
#include "demo/header_format.hpp"

namespace veldrix::demo {

// The kind of failure for a WAD, a ZDoom demo, an Eternity Engine demo or a zip archive; nothing
// for any other file. length is the file's, so bytes past its end never match.
std::optional<FailureKind> foreign_file_kind(const HeaderBytes& header, std::uint64_t length);

}  // namespace veldrix::demo
