#include "app/demo_names.hpp"

#include <iterator>

#include "app/archive_demos.hpp"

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
        const bool archive = has_archive_extension(path);
        if (!archive && !has_demo_extension(path)) continue;
        std::string shown = upper_cased(path);
        NamedDemo demo{platform::FileName(std::move(path)), std::move(shown)};
        if (archive) {
          std::vector<NamedDemo> inside_archive = *archive_demos(demo, true, files);
          std::move(inside_archive.begin(), inside_archive.end(), std::back_inserter(demos));
        } else {
          demos.push_back(std::move(demo));
        }
      }
    } else if (std::optional<std::vector<NamedDemo>> inside_archive =
                   archive_demos(named_as_given(given), false, files)) {
      std::move(inside_archive->begin(), inside_archive->end(), std::back_inserter(demos));
    } else {
      demos.push_back(named_as_given(given));
    }
  }
  return demos;
}

Outcome<std::unique_ptr<platform::OpenFile>> open_named_demo(NamedDemo& demo,
                                                             platform::FileAccess& files) {
  if (demo.member || demo.archive_failure) return open_archive_demo(demo, files);
  Outcome<std::unique_ptr<platform::OpenFile>> opened =
      files.open_file(demo.name, platform::OpenMode::read_only);
  if (opened && (*opened)->opened_by_bare_name()) {
    demo.shown.resize(demo.shown.size() - demo_extension.size());
  }
  return opened;
}

}  // namespace veldrix::app
