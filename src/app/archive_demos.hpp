// Zip archives in the second form: an archive stands for its demos, the members whose names end
// in ".lmp" in any case, each read in place from it and named ARCHIVE:member.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/demo_names.hpp"
#include "common/outcome.hpp"
#include "platform/file_access.hpp"

namespace veldrix::app {

// Whether a folder's file is taken for an archive: its name ends in ".zip" in any case.
bool has_archive_extension(std::string_view name);

// The demos inside the archive that named names, in the byte order of their members' names. A
// folder's file named as an archive (named_as_archive) always stands for what it gives: when it
// cannot be opened, its directory is damaged or it holds no demo, one entry that fails with that.
// Any other name stands for an archive only when its file begins as one; nothing otherwise, nor
// when it cannot be opened (its own reading tells why), and named then holds the file as it was
// opened (or failed) for the look at its bytes, to be read from there.
std::optional<std::vector<NamedDemo>> archive_demos(NamedDemo& named, bool named_as_archive,
                                                    platform::FileAccess& files);

// The member, to be opened as a file in memory (demo/zip_archive.hpp) from the archive held open,
// on any thread; or the archive's failure that the entry stands for.
std::unique_ptr<platform::FileToOpen> archive_demo_to_open(const NamedDemo& demo);

// The first form's demo inside a zip archive: the one member, in memory, and its path.
struct ArchiveDemo {
  std::unique_ptr<platform::OpenFile> file;
  std::string member;
};
struct SoleArchiveDemo {
  bool archive_by_bare_name = false;  // the archive was found by the name without ".LMP"
  Outcome<ArchiveDemo> demo;
};

// The first form's reading of a named file whose bytes begin as a zip archive, opened as name:
// the one demo inside it. Fails with no_demo_in_archive or several_demos_in_archive when it holds
// no demo or more than one, and as the archive's directory or member fails. The archive is closed.
SoleArchiveDemo sole_archive_demo(platform::OpenFile& archive, const platform::FileName& name);

// The member's path, for --json; none for a plain file and for an archive that gave no demo.
inline std::optional<std::string_view> member_path(const NamedDemo& demo) {
  if (!demo.member) return std::nullopt;
  return demo.member->name;
}

}  // namespace veldrix::app
