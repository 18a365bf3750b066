#pragma once

#include <string>
#include <vector>

namespace veldrix::platform {

// The program's arguments, each as given; the first form joins them into its command tail.
std::vector<std::string> command_arguments(int argc, const char* const* argv);

}  // namespace veldrix::platform
