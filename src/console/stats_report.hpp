// The statistics of a demo's input, printed after its report: the demo's own lines (signature,
// features, mouselook), then, after an empty line each, a block for each present player. Every
// line is a label of 12 characters, ":" and the value, like the report's; a table is its total on
// the label line and then a line for each value counted, "            :  VVV x COUNT" in rising
// order ("            : slot N x COUNT" for saves and loads).
#pragma once

#include "console/console_writer.hpp"
#include "stats/demo_statistics.hpp"

namespace veldrix::console {

void print_statistics(ConsoleWriter& console, const stats::DemoStatistics& statistics);

}  // namespace veldrix::console
