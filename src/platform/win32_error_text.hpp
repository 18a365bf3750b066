// The message for a Windows error code: the POSIX wording where a POSIX error stands for the
// same thing, so both builds tell a failure in the same words; the system's own text otherwise.
#pragma once

#include <windows.h>

#include <string>

namespace veldrix::platform {

std::string win32_error_text(DWORD error);

}  // namespace veldrix::platform
