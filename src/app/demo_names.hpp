// The demo files that the names of the second form stand for, looked up as the first form looks
// up its one name.
#pragma once

#include <string>
#include <vector>

#include "platform/file_access.hpp"

namespace veldrix::app {

inline constexpr std::string_view demo_extension = ".LMP";

// One demo file to read: its name as the platform looks it up, and as the report shows it.
struct NamedDemo {
  platform::FileName name;
  std::string shown;
};

// The demos the names stand for, in order: a folder for the demo files below it (shown as
// listed, upper-cased), any other name for the file it names, completed with ".LMP" as the first
// form completes its name.
std::vector<NamedDemo> demos_named(const std::vector<std::string>& names,
                                   platform::FileAccess& files);

}  // namespace veldrix::app
