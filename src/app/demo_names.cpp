#include "app/demo_names.hpp"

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

// Visits a demo found by name or by a walk: an archive for the demos inside it, anything else
// as it is.
bool visit_demo_or_archive(NamedDemo& demo, bool named_as_archive, platform::FileAccess& files,
                           const DemoVisitor& visit) {
  std::optional<std::vector<NamedDemo>> inside = archive_demos(demo, named_as_archive, files);
  if (!inside) return visit(demo);
  for (NamedDemo& inside_demo : *inside) {
    if (!visit(inside_demo)) return false;
  }
  return true;
}

}  // namespace

bool visit_demos_named(const std::vector<std::string>& names, platform::FileAccess& files,
                       const DemoVisitor& visit) {
  for (const std::string& given : names) {
    const platform::WalkEnd end = files.walk_folder(given, [&](platform::FoundEntry& entry) {
      const bool archive = !entry.listing_failure() && has_archive_extension(entry.path());
      if (!entry.listing_failure() && !archive && !has_demo_extension(entry.path())) return true;
      if (!archive) {
        NamedDemo demo{platform::FileName(std::string()), std::string()};
        demo.found = &entry;
        return visit(demo);
      }
      // The archive is opened as the walk found it, once, and held for its members.
      NamedDemo demo{platform::FileName(entry.path()), upper_cased(entry.path())};
      demo.found = &entry;
      return visit_demo_or_archive(demo, true, files, visit);
    });
    if (end == platform::WalkEnd::stopped) return false;
    if (end == platform::WalkEnd::no_folder) {
      NamedDemo demo = named_as_given(given);
      if (!visit_demo_or_archive(demo, false, files, visit)) return false;
    }
  }
  return true;
}

std::unique_ptr<platform::FileToOpen> demo_to_open(NamedDemo& demo, platform::FileAccess& files) {
  if (demo.opened_already) {
    auto opened = std::make_unique<OpenedAlready>(demo.opened_already->take());
    demo.opened_already.reset();
    return opened;
  }
  if (demo.member || demo.archive_failure) return archive_demo_to_open(demo);
  if (demo.found != nullptr) return demo.found->file_to_open();
  Outcome<std::unique_ptr<platform::OpenFile>> opened =
      files.open_file(demo.name, platform::OpenMode::read_only);
  const bool at_bare_name =
      opened ? (*opened)->opened_by_bare_name()
             : !demo.name.bare.empty() && opened.failure().found_name == demo.name.bare;
  if (at_bare_name) demo.shown.resize(demo.shown.size() - demo_extension.size());
  return std::make_unique<OpenedAlready>(std::move(opened));
}

}  // namespace veldrix::app
