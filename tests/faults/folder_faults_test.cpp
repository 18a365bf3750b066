// The real binary on folders: one that cannot be listed is a failure in its place, never an
// empty answer, and a demo far below the top, its path past PATH_MAX, is found and read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "e2e/process.hpp"
#include "support/deep_tree.hpp"

namespace veldrix::testing {
namespace {

namespace fs = std::filesystem;

// The --json line of the demo file name in folder, as the run names it.
std::string json_line_of(const fs::path& folder, const std::string& name) {
  const RunResult result = run_veldrix({"--json", name}, {.directory = folder, .run_as = {}});
  EXPECT_EQ(result.status, 0) << name;
  return result.output;
}

// Root lists every folder, so the runs drop to an unprivileged user; a descriptor limit that
// leaves none free makes every folder fail to open, as it makes a file fail.
TEST(FolderFaults, FolderThatCannotBeListedIsAFailureInItsPlace) {
  if (testing_windows_build()) GTEST_SKIP() << "no mode 000 folders and no ulimit under Wine";
  const std::string sample = read_file(fs::path(VELDRIX_EXAMPLES) / "FD1DEMO1.LMP");
  const ScratchFolder folder;
  fs::create_directories(folder.path() / "only" / "locked");
  write_file(folder.path() / "only" / "a.lmp", sample);
  write_file(folder.path() / "only" / "locked" / "x.lmp", sample);
  write_file(folder.path() / "only" / "z.lmp", sample);
  const std::string first = json_line_of(folder.path(), "only/a.lmp");
  const std::string last = json_line_of(folder.path(), "only/z.lmp");

#if !defined(__SANITIZE_ADDRESS__)  // the sanitizers' runtime needs descriptors of its own
  {
    const RunResult limited = run_veldrix(
        {"--json", "only"},
        {.directory = folder.path(), .run_as = {"sh", "-c", "ulimit -n 3 && exec \"$0\" \"$@\""}});
    EXPECT_EQ(limited.status, 1);
    EXPECT_EQ(limited.output,
              "{\"file\":\"only\",\"member\":null,\"error\":\"Too many open files\"}\n");
    EXPECT_EQ(limited.errors, "veldrix: ONLY: Too many open files\n");
  }
#endif

  if (geteuid() != 0) GTEST_SKIP() << "listing a folder as another user needs root";
  fs::permissions(folder.path() / "only" / "locked", fs::perms::none);
  const RunSettings nobody{
      .directory = folder.path(),
      .run_as = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}};
  const RunResult json = run_veldrix({"--json", "only"}, nobody);
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.output,
            first + "{\"file\":\"only/locked\",\"member\":null,\"error\":\"Permission denied\"}\n" +
                last);
  EXPECT_EQ(json.errors, "veldrix: ONLY/LOCKED: Permission denied\n");

  const RunResult stats = run_veldrix({"--stats", "only"}, nobody);
  EXPECT_EQ(stats.status, 1);
  EXPECT_NE(stats.output.find("\r\n\r\nError       : ONLY/LOCKED: Permission denied\r\n\r\n"),
            std::string::npos)
      << stats.output;
  EXPECT_EQ(stats.errors, "veldrix: ONLY/LOCKED: Permission denied\n");

  // The top folder itself.
  const RunResult top = run_veldrix({"--json", "only/locked"}, nobody);
  EXPECT_EQ(top.status, 1);
  EXPECT_EQ(top.output,
            "{\"file\":\"only/locked\",\"member\":null,\"error\":\"Permission denied\"}\n");
  fs::permissions(folder.path() / "only" / "locked", fs::perms::owner_all);
}

// 2,100 folders down, the demo's path longer than PATH_MAX: found and read in its place.
TEST(FolderFaults, DemoPastPathMaxIsFoundAndRead) {
  const std::string sample = read_file(fs::path(VELDRIX_EXAMPLES) / "FD1DEMO1.LMP");
  const ScratchFolder folder;
  fs::create_directory(folder.path() / "top");
  const std::string deep = make_deep_tree(folder.path() / "top", 2100, "deep.lmp", sample);
  ASSERT_FALSE(deep.empty());
  write_file(folder.path() / "top" / "e.lmp", sample);
  const std::string relative = deep.substr(folder.path().string().size() + 1);
  ASSERT_GT(relative.size(), std::size_t{PATH_MAX});
  const std::string line = json_line_of(folder.path(), "top/e.lmp");
  std::string deep_line = line;
  deep_line.replace(deep_line.find("top/e.lmp"), 9, relative);

  const RunResult result =
      run_veldrix({"--json", "top"}, {.directory = folder.path(), .run_as = {}});
  remove_deep_tree(folder.path() / "top", "deep.lmp");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.output, deep_line + line);
}

}  // namespace
}  // namespace veldrix::testing
