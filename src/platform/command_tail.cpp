#include "platform/command_tail.hpp"

namespace veldrix::platform {

// Joins the arguments after argv[0] with single blanks; without arguments the tail is empty.
std::string command_tail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace veldrix::platform
