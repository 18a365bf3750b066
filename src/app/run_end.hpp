// How a run ends: its exit status, and what ended the steps of a first-form run, which they give
// back to the driver for it to print. Nothing ends a run by unwinding: every open file is closed
// by its owner on the way back.
#pragma once

#include <cstdint>

#include "common/run_failure.hpp"

namespace veldrix::app {

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;
// Not an exit status: standard output's reader has gone, and the run ends quietly as a program
// in a pipe does (platform::end_for_reader_gone).
inline constexpr int exit_reader_gone = -141;

enum class RunEndKind {
  reported,        // the report printed in full: status 0
  usage_asked,     // a help request: the usage screen, status 0
  version_asked,   // a version request: the version line, status 0
  level_too_high,  // a -WARP level past the highest: its message and the usage screen, status 1
  failed,          // the failure trap: the reason, the trap line and the usage screen, status 1
};

struct RunEnd {
  RunEndKind kind = RunEndKind::reported;
  std::int16_t level = 0;   // the level read, for level_too_high
  RunFailure failure = {};  // for failed
};

}  // namespace veldrix::app
