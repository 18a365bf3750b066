// Checks on what a run printed, shared by the fuzz targets. A failed check aborts, so libFuzzer
// keeps the input that broke it.
#pragma once

#include <string_view>

namespace veldrix::fuzzing {

// Aborts with what when holds is false.
void require(bool holds, std::string_view what);

// Every line feed stands after a carriage return and every carriage return before a line feed.
bool line_ends_are_pairs(std::string_view output);

// No control byte other than the carriage return and line feed of a line end, and no DEL.
bool has_no_raw_control_bytes(std::string_view output);

}  // namespace veldrix::fuzzing
