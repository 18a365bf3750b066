// The Windows build run under Wine (VELDRIX_UNDER_TEST="wine .../veldrix.exe"), in the cases that
// only Windows has: its path spellings, its device names, and read-only files when run as root.
// Where a case has a Linux counterpart, the Linux build's bytes are the expected ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "e2e/process.hpp"
#include "support/expected_output.hpp"

namespace veldrix::testing {
namespace {

namespace fs = std::filesystem;

std::string upper_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  return text;
}

// The name as the tool prints it: upper-cased, with ".LMP" when it had none.
std::string shown_name(const std::string& typed) {
  const std::string name = upper_case(typed);
  return name.ends_with(".LMP") ? name : name + ".LMP";
}

std::string with_backslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

class WindowsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* under_test = std::getenv("VELDRIX_UNDER_TEST");
    if (under_test == nullptr || *under_test == '\0') {
      GTEST_SKIP() << "set VELDRIX_UNDER_TEST to run the Windows build, e.g. \"wine veldrix.exe\"";
    }
    windows_command_ = under_test;
  }

  void TearDown() override {
    if (immutable_) std::system(("chattr -i '" + immutable_->string() + "'").c_str());
  }

  fs::path copy_sample(const std::string& name, const fs::path& to) {
    const fs::path target = folder_.path() / to;
    fs::create_directories(target.parent_path());
    fs::copy_file(fs::path(VELDRIX_EXAMPLES) / name, target);
    return target;
  }

  RunResult run_windows(const std::vector<std::string>& args) {
    return run_veldrix(args, {.directory = folder_.path(), .run_as = {}});
  }

  // The same arguments given to the Linux build.
  RunResult run_linux(const std::vector<std::string>& args) {
    setenv("VELDRIX_UNDER_TEST", VELDRIX_BINARY, 1);
    RunResult result = run_veldrix(args, {.directory = folder_.path(), .run_as = {}});
    setenv("VELDRIX_UNDER_TEST", windows_command_.c_str(), 1);
    return result;
  }

  std::string file(const fs::path& path) { return read_file(path); }

  ScratchFolder folder_;
  std::string windows_command_;
  std::optional<fs::path> immutable_;
};

// Backslashes, "." and "..", a drive letter (Wine's Z: is the Unix root), blanks in a folder
// name and any case find the file; the report names it as typed, upper-cased.
TEST_F(WindowsEndToEnd, WindowsPathSpellingsFindTheDemo) {
  copy_sample("FD1DEMO1.LMP", "My Demos/Fd1Demo1.lmp");
  copy_sample("FD1DEMO1.LMP", "d\xC3\xA9mo.lmp");
  const std::string absolute = (folder_.path() / "my demos/fd1demo1").string();
  const std::pair<std::string, std::string> cases[] = {
      // typed on Windows, the same path typed on Linux
      {"my demos\\fd1demo1", "my demos/fd1demo1"},
      {"MY DEMOS/FD1DEMO1.lmp", "MY DEMOS/FD1DEMO1.lmp"},
      {".\\My Demos\\..\\my demos\\FD1DEMO1", "./My Demos/../my demos/FD1DEMO1"},
      {"Z:" + with_backslashes(absolute), absolute},
      // the command line and the name stay UTF-8, as on Linux
      {"d\xC3\xA9mo", "d\xC3\xA9mo"},
  };
  for (const auto& [windows_path, linux_path] : cases) {
    std::string expected = run_linux({linux_path}).output;
    ASSERT_TRUE(expected.starts_with("File Name   : " + shown_name(linux_path))) << linux_path;
    replace_all(expected, shown_name(linux_path), shown_name(windows_path));
    const RunResult result = run_windows({windows_path});
    EXPECT_EQ(result.status, 0) << windows_path;
    EXPECT_EQ(result.output, expected) << windows_path;
  }
}

// A name that Windows reads as a device opens no file and blocks on nothing. "\\.\NUL.LMP" names
// nothing, so the failure is told of the device at the bare name, as Linux tells a FIFO there.
TEST_F(WindowsEndToEnd, DeviceNamesFailLikeAMissingFile) {
  for (const std::string name : {"NUL", "CON", "AUX", "PRN", "nul.lmp", "\\\\.\\NUL"}) {
    const bool at_bare_name = name.starts_with("\\\\");
    for (const std::vector<std::string>& args : {std::vector<std::string>{name}, {name, "-view"}}) {
      const RunResult result = run_windows(args);
      EXPECT_EQ(result.status, 1) << name;
      EXPECT_EQ(result.output, trap_for(at_bare_name ? name : shown_name(name))) << name;
    }
  }
}

// Root under Wine writes what Linux root may write; the rewrite still refuses a file that has the
// read-only attribute (no write bits) or that Linux marks immutable, and changes nothing.
TEST_F(WindowsEndToEnd, ReadOnlyFilesAreRefusedUnchanged) {
  const fs::path no_write_bits = copy_sample("FD1DEMO1.LMP", "NOWRITE.LMP");
  fs::permissions(no_write_bits,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::vector<std::pair<std::string, fs::path>> demos = {{"nowrite", no_write_bits}};
  const fs::path locked = copy_sample("FD1DEMO1.LMP", "LOCKED.LMP");
  if (geteuid() == 0 &&
      std::system(("chattr +i '" + locked.string() + "' 2>/dev/null").c_str()) == 0) {
    immutable_ = locked;
    demos.emplace_back("locked", locked);
  }
  for (const auto& [typed, path] : demos) {
    const std::string before = file(path);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{typed, "-warp", "5"}, {typed, "-view"}}) {
      const RunResult result = run_windows(args);
      EXPECT_EQ(result.status, 1) << typed;
      const std::string echo = args[1] == "-warp" ? upper_case(typed) + " -WARP 5\r\n" : "";
      EXPECT_EQ(result.output, echo + trap_for(shown_name(typed))) << typed;
    }
    EXPECT_EQ(file(path), before) << typed;
    EXPECT_EQ(run_windows({typed}).status, 0) << "reading needs no write access: " << typed;
  }
  if (!immutable_) std::cout << "chattr unavailable: the immutable case did not run\n";
}

}  // namespace
}  // namespace veldrix::testing
