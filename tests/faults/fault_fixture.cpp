/*
 * Snapshots one folder level into a map sorted by name, so two snapshots compare equal whatever
 * order the entries were listed in.
 */
#include "fault_fixture.hpp"

#include "e2e/process.hpp"

namespace veldrix::testing {

namespace fs = std::filesystem;

FolderContents folder_contents(const fs::path& folder) {
  FolderContents contents;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // Links are never followed: a test's ZERO.LMP points to /dev/zero, whose bytes have no end.
    contents[name] = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                                        : read_file(entry.path());
  }
  return contents;
}

}  // namespace veldrix::testing
