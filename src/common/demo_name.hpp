// How a demo file is named: ".LMP" at the end, added to a name given without it, the name as
// given kept to be tried last. The command line, the second form's names and a folder's listing
// all go by these rules.
#pragma once

#include <string>
#include <string_view>

#include "common/ascii_case.hpp"

namespace veldrix {

inline constexpr std::string_view demo_extension = ".LMP";

// Whether name ends in ".LMP" in any case, as a demo file in a folder must.
inline bool has_demo_extension(std::string_view name) {
  return name.size() >= demo_extension.size() &&
         equal_ignoring_case(name.substr(name.size() - demo_extension.size()), demo_extension);
}

// A demo's name in both spellings, completed: ".LMP" is added to each unless the upper-cased
// name ends in it. When it was added, the bare spellings are the name as it was, else empty.
struct DemoName {
  std::string typed;
  std::string upper;
  std::string bare_typed;
  std::string bare_upper;
};

inline DemoName complete_demo_name(std::string_view typed, std::string_view upper) {
  DemoName name{std::string(typed), std::string(upper), {}, {}};
  if (!upper.ends_with(demo_extension)) {
    name.bare_typed = name.typed;
    name.bare_upper = name.upper;
    name.typed += demo_extension;
    name.upper += demo_extension;
  }
  return name;
}

}  // namespace veldrix
