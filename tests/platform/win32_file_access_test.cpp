// The Win32 file access, on real files in a scratch folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/system_files.hpp"

namespace veldrix::platform {
namespace {

namespace fs = std::filesystem;

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Win32FileAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("veldrix-win32-" + std::to_string(GetCurrentProcessId()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }

  void TearDown() override {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  fs::path make_file(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The name as the tool hands it over: a narrow string.
  std::string name_of(const std::string& relative) const { return (folder_ / relative).string(); }

  FileAccess& files_ = system_files();
  fs::path folder_;
};

TEST_F(Win32FileAccessTest, FindsAFileWhoseNameDiffersInCaseAlsoThroughFolders) {
  make_file("Demos/fd1Demo1.lmp", "abc");
  const std::optional<FileHandle> file =
      files_.open_file(name_of("DEMOS/FD1DEMO1.LMP"), OpenMode::read_only);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(files_.file_length(*file), 3u);
  EXPECT_TRUE(files_.close_file(*file));
}

TEST_F(Win32FileAccessTest, RefusesWhatIsNoRegularFileAndNeverCreatesOne) {
  fs::create_directories(folder_ / "FOLDER.LMP");
  for (const OpenMode mode : {OpenMode::read_only, OpenMode::read_write}) {
    EXPECT_FALSE(files_.open_file(name_of("FOLDER.LMP"), mode)) << "a directory";
    EXPECT_FALSE(files_.open_file(name_of("MISSING.LMP"), mode)) << "a missing file";
    EXPECT_FALSE(files_.open_file("NUL", mode)) << "the null device";
  }
  EXPECT_FALSE(fs::exists(folder_ / "MISSING.LMP"));
}

TEST_F(Win32FileAccessTest, ReadsAtOffsetsAndStopsAtTheEnd) {
  make_file("DEMO.LMP", "0123456789");
  const std::optional<FileHandle> file = files_.open_file(name_of("DEMO.LMP"), OpenMode::read_only);
  ASSERT_TRUE(file.has_value());
  std::array<std::uint8_t, 4> out{};
  EXPECT_EQ(files_.read_at(*file, 2, out), 4u);
  EXPECT_EQ(std::string(out.begin(), out.end()), "2345");
  EXPECT_EQ(files_.read_at(*file, 8, out), 2u) << "only two bytes are left";
  EXPECT_EQ(files_.read_at(*file, 10, out), 0u) << "at the end";
  EXPECT_EQ(files_.read_at(*file, std::uint64_t{1} << 40, out), 0u) << "far past the end";
  EXPECT_TRUE(files_.close_file(*file));
}

TEST_F(Win32FileAccessTest, WritesInPlaceWithoutTruncating) {
  const fs::path path = make_file("DEMO.LMP", "0123456789");
  const std::optional<FileHandle> file =
      files_.open_file(name_of("DEMO.LMP"), OpenMode::read_write);
  ASSERT_TRUE(file.has_value());
  const std::array<std::uint8_t, 2> bytes{'A', 'B'};
  EXPECT_TRUE(files_.write_at(*file, 3, bytes));
  EXPECT_TRUE(files_.close_file(*file));
  EXPECT_EQ(read_whole(path), "012AB56789");
}

TEST_F(Win32FileAccessTest, AReadOnlyFileIsNotChanged) {
  const fs::path path = make_file("LOCKED.LMP", "0123456789");
  ASSERT_NE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  const std::optional<FileHandle> file =
      files_.open_file(name_of("LOCKED.LMP"), OpenMode::read_write);
  if (file) {
    const std::array<std::uint8_t, 2> bytes{'A', 'B'};
    EXPECT_FALSE(files_.write_at(*file, 0, bytes));
    files_.close_file(*file);
  }
  EXPECT_EQ(read_whole(path), "0123456789");
  const std::optional<FileHandle> reading =
      files_.open_file(name_of("LOCKED.LMP"), OpenMode::read_only);
  ASSERT_TRUE(reading.has_value()) << "reading it still works";
  EXPECT_TRUE(files_.close_file(*reading));
}

TEST_F(Win32FileAccessTest, HandlesAreSmallIntegersThatAClosedFileGivesBack) {
  make_file("ONE.LMP", "1");
  make_file("TWO.LMP", "22");
  const std::optional<FileHandle> one = files_.open_file(name_of("ONE.LMP"), OpenMode::read_only);
  const std::optional<FileHandle> two = files_.open_file(name_of("TWO.LMP"), OpenMode::read_only);
  ASSERT_TRUE(one && two);
  EXPECT_NE(*one, *two);
  EXPECT_EQ(files_.file_length(*two), 2u);
  EXPECT_TRUE(files_.close_file(*one));
  EXPECT_FALSE(files_.close_file(*one)) << "closed twice";
  EXPECT_FALSE(files_.file_length(*one)) << "a closed handle";
  const std::optional<FileHandle> again = files_.open_file(name_of("ONE.LMP"), OpenMode::read_only);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *one) << "the freed slot is used again";
  EXPECT_EQ(files_.file_length(*again), 1u);
  EXPECT_TRUE(files_.close_file(*again));
  EXPECT_TRUE(files_.close_file(*two));
}

}  // namespace
}  // namespace veldrix::platform
