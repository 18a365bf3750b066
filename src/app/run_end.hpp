// Ending a run. end_run never returns: it unwinds to the top of the run, closing every file
// still open on the way, and the run returns the exit status.
#pragma once

#include <string>

namespace veldrix::app {

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;

struct RunEnd {
  int status;
  std::string diagnostic = {};  // the reason told on standard error, when there is one
};

[[noreturn]] inline void end_run(int status, std::string diagnostic = {}) {
  throw RunEnd{status, std::move(diagnostic)};
}

}  // namespace veldrix::app
