#include "platform/command_arguments.hpp"

namespace veldrix::platform {

// Copies the arguments after argv[0] into strings.
std::vector<std::string> command_arguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  // An argc of 0 must not reach the cast, where -1 would become a huge size.
  arguments.reserve(argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

}  // namespace veldrix::platform
