#include "app/demo_names.hpp"

namespace veldrix::app {

namespace {

// A name given on the command line, completed as the first form completes its name.
NamedDemo named_as_given(const std::string& given) {
  DemoName completed = complete_demo_name(given, upper_cased(given));
  platform::FileName name(std::move(completed.typed), completed.upper);
  name.bare = std::move(completed.bare_typed);
  return {std::move(name), std::move(completed.upper)};
}

}  // namespace

std::vector<NamedDemo> demos_named(const std::vector<std::string>& names,
                                   platform::FileAccess& files) {
  std::vector<NamedDemo> demos;
  for (const std::string& given : names) {
    if (std::optional<std::vector<std::string>> inside = files.files_in(given)) {
      for (std::string& path : *inside) {
        if (!has_demo_extension(path)) continue;
        std::string shown = upper_cased(path);
        demos.push_back({platform::FileName(std::move(path)), std::move(shown)});
      }
    } else {
      demos.push_back(named_as_given(given));
    }
  }
  return demos;
}

Outcome<std::unique_ptr<platform::OpenFile>> open_named_demo(NamedDemo& demo,
                                                             platform::FileAccess& files) {
  Outcome<std::unique_ptr<platform::OpenFile>> opened =
      files.open_file(demo.name, platform::OpenMode::read_only);
  if (opened && (*opened)->opened_by_bare_name()) {
    demo.shown.resize(demo.shown.size() - demo_extension.size());
  }
  return opened;
}

}  // namespace veldrix::app
