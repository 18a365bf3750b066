#include "json/json_number.hpp"

#include <cmath>
#include <limits>
#include <string_view>

namespace veldrix::json {

void append_fraction(TextBuffer& out, double value) {
  if (!std::isfinite(value)) return out.put("null");
  // A sign, the 309 whole digits of the largest double, the point and two decimals.
  constexpr std::size_t longest = 1 + std::numeric_limits<double>::max_exponent10 + 1 + 1 + 2;
  char* const at = out.room_for(longest);
  char* end = std::to_chars(at, at + longest, value, std::chars_format::fixed, 2).ptr;
  if (std::string_view(at, static_cast<std::size_t>(end - at)) == "-0.00") return out.put("0.0");
  if (end[-1] == '0') --end;  // "2.50" -> "2.5", "2.00" -> "2.0"
  out.end_at(end);
}

}  // namespace veldrix::json
