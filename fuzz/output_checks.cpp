/*
 * Backs the fuzz targets: a broken invariant is told on stderr before the abort, while the two
 * predicates scan the output byte by byte and leave the verdict to their caller.
 */
#include "output_checks.hpp"

#include <cstdio>
#include <cstdlib>

namespace veldrix::fuzzing {

void require(bool holds, std::string_view what) {
  if (holds) return;
  // A string_view need not end in a zero byte, so its length goes along as the precision.
  std::fprintf(stderr, "invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

bool line_ends_are_pairs(std::string_view output) {
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] == '\n' && (i == 0 || output[i - 1] != '\r')) return false;
    if (output[i] == '\r' && (i + 1 == output.size() || output[i + 1] != '\n')) return false;
  }
  return true;
}

bool has_no_raw_control_bytes(std::string_view output) {
  for (const char c : output) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\r' && byte != '\n') || byte == 0x7F) return false;
  }
  return true;
}

}  // namespace veldrix::fuzzing
