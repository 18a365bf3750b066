// What a failed run tells on standard error: one line, "veldrix: NAME: REASON".
#pragma once

#include <string>
#include <string_view>

#include "common/run_failure.hpp"

namespace veldrix::app {

// The reason for a failure: the operating system's message for a file failure, the tool's own
// text for a refusal.
std::string failure_reason(const RunFailure& failure);

// The diagnostic line for a failure of what name names, line end included. Control characters
// and bytes that are no printable UTF-8 in name show as they would on the screen, so nothing
// from the command line reaches a terminal on standard error as a control sequence.
std::string diagnostic_line(std::string_view name, std::string_view reason);

}  // namespace veldrix::app
