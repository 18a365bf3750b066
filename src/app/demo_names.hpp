// The demo files that the names of the second form stand for, looked up as the first form looks
// up its one name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/outcome.hpp"
#include "platform/file_access.hpp"

namespace veldrix::app {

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

// Opens the demo for reading; one found by its bare name is shown without ".LMP" from then on.
Outcome<std::unique_ptr<platform::OpenFile>> open_named_demo(NamedDemo& demo,
                                                             platform::FileAccess& files);

}  // namespace veldrix::app
