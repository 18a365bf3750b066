#pragma once

#include <string>

namespace veldrix::platform {

// The command tail: the program's arguments joined by single blanks.
std::string command_tail(int argc, const char* const* argv);

}  // namespace veldrix::platform
