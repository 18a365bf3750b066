#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "platform/system_files.hpp"

namespace veldrix::platform {
namespace {

namespace fs = std::filesystem;

class PosixFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "veldrix-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  void make_file(const fs::path& relative, const std::string& bytes) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }

  // The bytes of the file that name opens to, or "(none)".
  std::string contents_of(const std::string& name) {
    FileAccess& files = system_files();
    const std::optional<FileHandle> file = files.open_file(name, OpenMode::read_only);
    if (!file) return "(none)";
    std::array<std::uint8_t, 64> buffer{};
    const std::optional<std::size_t> got = files.read_at(*file, 0, buffer);
    EXPECT_TRUE(files.close_file(*file));
    return got ? std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*got))
               : "(read failed)";
  }

  fs::path root_;
};

TEST_F(PosixFiles, NameIsMatchedIgnoringCaseComponentByComponent) {
  make_file("Demos/Doom2/fd2demo2.lmp", "lower");
  make_file("Demos/Doom2/Exact.LMP", "mixed");
  make_file("Demos/Doom2/EXACT.LMP", "upper");
  make_file("Demos/Doom2/twice.lmp", "small");
  make_file("Demos/Doom2/Twice.lmp", "capital");
  const std::string base = root_.string() + "/";
  EXPECT_EQ(contents_of(base + "DEMOS/DOOM2/FD2DEMO2.LMP"), "lower");
  EXPECT_EQ(contents_of(base + "DEMOS//DOOM2/./FD2DEMO2.LMP"), "lower");
  EXPECT_EQ(contents_of(base + "DEMOS/DOOM2/EXACT.LMP"), "upper");
  EXPECT_EQ(contents_of(base + "DEMOS/DOOM2/TWICE.LMP"), "capital");  // first in byte order
  EXPECT_EQ(contents_of(base + "DEMOS/DOOM2/../DOOM2/TWICE.LMP"), "capital");
  EXPECT_EQ(contents_of(base + "DEMOS/DOOM3/FD2DEMO2.LMP"), "(none)");
  EXPECT_EQ(contents_of(base + "DEMOS/DOOM2/FD2DEMO2.LMP/X"), "(none)");
  EXPECT_EQ(contents_of(""), "(none)");
}

TEST_F(PosixFiles, RelativeNamesResolveFromTheWorkingFolder) {
  make_file("Sub/demo.lmp", "relative");
  const fs::path previous = fs::current_path();
  fs::current_path(root_);
  const std::string contents = contents_of("SUB/DEMO.LMP");
  fs::current_path(previous);
  EXPECT_EQ(contents, "relative");
}

TEST_F(PosixFiles, OnlyRegularFilesOpenAndNothingBlocks) {
  fs::create_directories(root_ / "DIR.LMP");
  ASSERT_EQ(mkfifo((root_ / "PIPE.LMP").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", root_ / "NULL.LMP");
  for (const char* name : {"DIR.LMP", "PIPE.LMP", "NULL.LMP"}) {
    for (const OpenMode mode : {OpenMode::read_only, OpenMode::read_write}) {
      EXPECT_FALSE(system_files().open_file((root_ / name).string(), mode)) << name;
    }
  }
}

TEST_F(PosixFiles, ReadsStopAtTheEndAndWritesStayInPlace) {
  make_file("D.LMP", "0123456789");
  FileAccess& files = system_files();
  const std::string name = (root_ / "D.LMP").string();
  const std::optional<FileHandle> file = files.open_file(name, OpenMode::read_write);
  ASSERT_TRUE(file);
  std::array<std::uint8_t, 13> header{};
  EXPECT_EQ(files.read_at(*file, 4, header), 6u);
  EXPECT_EQ(files.read_at(*file, 40, header), 0u);
  EXPECT_EQ(files.file_length(*file), 10u);
  const std::array<std::uint8_t, 3> bytes = {'a', 'b', 'c'};
  EXPECT_TRUE(files.write_at(*file, 2, bytes));
  EXPECT_TRUE(files.close_file(*file));
  EXPECT_EQ(contents_of(name), "01abc56789");
}

TEST_F(PosixFiles, LengthOfAFileBeyondFourGigabytesIsExact) {
  const fs::path sparse = root_ / "BIG.LMP";
  make_file("BIG.LMP", "");
  fs::resize_file(sparse, 5ULL << 30);
  FileAccess& files = system_files();
  const std::optional<FileHandle> file = files.open_file(sparse.string(), OpenMode::read_only);
  ASSERT_TRUE(file);
  EXPECT_EQ(files.file_length(*file), 5ULL << 30);
  EXPECT_TRUE(files.close_file(*file));
}

TEST_F(PosixFiles, OpeningNeverCreatesAFile) {
  const fs::path missing = root_ / "NEW.LMP";
  EXPECT_FALSE(system_files().open_file(missing.string(), OpenMode::read_write));
  EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
}  // namespace veldrix::platform
