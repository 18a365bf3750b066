#pragma once

#include "platform/file_access.hpp"

namespace veldrix::platform {

// The operating system's files, as this build's platform layer reaches them.
FileAccess& system_files();

}  // namespace veldrix::platform
