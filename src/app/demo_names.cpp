#include "app/demo_names.hpp"

#include "common/ascii_case.hpp"

namespace veldrix::app {

namespace {

// A name given on the command line, completed as the first form completes its name.
NamedDemo named_as_given(const std::string& given) {
  const std::string upper = upper_cased(given);
  if (upper.ends_with(demo_extension)) return {platform::FileName(given, upper), upper};
  platform::FileName name(given + std::string(demo_extension), upper + std::string(demo_extension));
  name.bare = given;
  return {std::move(name), upper + std::string(demo_extension)};
}

}  // namespace

std::vector<NamedDemo> demos_named(const std::vector<std::string>& names,
                                   platform::FileAccess& files) {
  std::vector<NamedDemo> demos;
  for (const std::string& given : names) {
    if (std::optional<std::vector<std::string>> inside = files.demo_files_in(given)) {
      for (std::string& path : *inside) {
        std::string shown = upper_cased(path);
        demos.push_back({platform::FileName(std::move(path)), std::move(shown)});
      }
    } else {
      demos.push_back(named_as_given(given));
    }
  }
  return demos;
}

}  // namespace veldrix::app
