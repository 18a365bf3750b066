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

bool visit_demos_named(const std::vector<std::string>& names, platform::FileAccess& files,
                       const DemoVisitor& visit) {
  for (const std::string& given : names) {
    const platform::WalkEnd end = files.walk_folder(given, [&](platform::FoundEntry& entry) {
      if (!entry.listing_failure() && !has_demo_extension(entry.path())) return true;
      NamedDemo demo{platform::FileName(entry.path()), upper_cased(entry.path()), &entry};
      return visit(demo);
    });
    if (end == platform::WalkEnd::stopped) return false;
    if (end == platform::WalkEnd::no_folder) {
      NamedDemo demo = named_as_given(given);
      if (!visit(demo)) return false;
    }
  }
  return true;
}

Outcome<std::unique_ptr<platform::OpenFile>> open_named_demo(NamedDemo& demo,
                                                             platform::FileAccess& files) {
  if (demo.found != nullptr) {
    if (const std::optional<RunFailure>& failure = demo.found->listing_failure()) return *failure;
    return demo.found->open();
  }
  Outcome<std::unique_ptr<platform::OpenFile>> opened =
      files.open_file(demo.name, platform::OpenMode::read_only);
  const bool at_bare_name =
      opened ? (*opened)->opened_by_bare_name()
             : !demo.name.bare.empty() && opened.failure().found_name == demo.name.bare;
  if (at_bare_name) demo.shown.resize(demo.shown.size() - demo_extension.size());
  return opened;
}

}  // namespace veldrix::app
