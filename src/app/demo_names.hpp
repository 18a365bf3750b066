// How a demo file is named, and the demo files that the names of the second form stand for. A
// demo's name has ".LMP" at the end, added to a name given without it, the name as given kept to
// be tried last; the command line, the second form's names and a folder's listing all go by these
// rules.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ascii_case.hpp"
#include "common/outcome.hpp"
#include "demo/zip_archive.hpp"
#include "platform/file_access.hpp"

namespace veldrix::app {

inline constexpr std::string_view demo_extension = ".LMP";

// Whether name ends in ".LMP" in any case: which of a folder's files are demos.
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

// What stands for a file opened already, or for the failure to open it; its path is the name's.
class OpenedAlready final : public platform::FileToOpen {
 public:
  explicit OpenedAlready(Outcome<std::unique_ptr<platform::OpenFile>> opened)
      : opened_(std::move(opened)) {}
  Outcome<std::unique_ptr<platform::OpenFile>> open() override { return std::move(opened_); }
  // What it holds, for another to hold.
  Outcome<std::unique_ptr<platform::OpenFile>> take() { return std::move(opened_); }
  const std::string& path() const override { return no_path_; }

 private:
  Outcome<std::unique_ptr<platform::OpenFile>> opened_;
  std::string no_path_;
};

// One demo file to read: its name as the platform looks it up, and as the report shows it; for a
// file a folder's walk found, the entry that opens it, or the folder below that could not be
// listed (its names are made later: name_found_demo).
struct NamedDemo {
  platform::FileName name;
  std::string shown;
  // A demo inside a zip archive: name is the archive's, member its entry; an archive that gives
  // no demo stands in the list as itself, with the failure to tell (archive_demos.hpp).
  std::optional<demo::ZipMember> member = std::nullopt;
  std::optional<RunFailure> archive_failure = std::nullopt;
  platform::FoundEntry* found = nullptr;  // only while the demo is visited
  // The archive a member is read from, held open while any of its members waits to be read.
  std::shared_ptr<platform::OpenFile> archive = nullptr;
  // A file named, opened (or failed) already when its bytes were looked at.
  std::shared_ptr<OpenedAlready> opened_already = nullptr;
};

// Called for each demo in turn; gives false to read no more.
using DemoVisitor = std::function<bool(NamedDemo&)>;

// Visits the demos the names stand for, in order, as a folder's walk finds them: a folder for
// the files below it whose names end in ".LMP" in any case (shown as listed, upper-cased) and
// for each folder below it that could not be listed, any other name for the file it names,
// completed with ".LMP" as the first form completes its name. Gives false when visit stopped.
bool visit_demos_named(const std::vector<std::string>& names, platform::FileAccess& files,
                       const DemoVisitor& visit);

// The demo, to be opened for reading on any thread: a file a walk found, or a member of an
// archive, is opened when asked; a file named is opened now, as its name is looked up in every
// spelling, and one found by its bare name is shown without ".LMP" from then on, as is one whose
// open failed at its bare name. A folder that could not be listed gives its failure.
std::unique_ptr<platform::FileToOpen> demo_to_open(NamedDemo& demo, platform::FileAccess& files);

// The names of a file a folder's walk found, from its path: a walk's demo is visited without
// them (name and shown empty), and they are made where the demo is read.
inline void name_found_demo(NamedDemo& demo, const std::string& path) {
  demo.name = platform::FileName(path);
  demo.shown = upper_cased(path);
}

}  // namespace veldrix::app
