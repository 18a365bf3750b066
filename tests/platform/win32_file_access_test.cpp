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

// The name as typed is opened, and the file system matches it ignoring case.
TEST_F(Win32FileAccessTest, FindsAFileWhoseNameDiffersInCaseAlsoThroughFolders) {
  make_file("Demos/fd1Demo1.lmp", "abc");
  const FileResult<FileHandle> file = files_.open_file(
      {name_of("demos/fd1demo1.lmp"), name_of("DEMOS/FD1DEMO1.LMP")}, OpenMode::read_only);
  ASSERT_TRUE(file.value.has_value());
  EXPECT_EQ(files_.file_length(*file.value).value, 3u);
  EXPECT_TRUE(files_.close_file(*file.value).done);
}

TEST_F(Win32FileAccessTest, RefusesWhatIsNoRegularFileWithItsReasonAndNeverCreatesOne) {
  fs::create_directories(folder_ / "FOLDER.LMP");
  for (const OpenMode mode : {OpenMode::read_only, OpenMode::read_write}) {
    EXPECT_EQ(files_.open_file(name_of("FOLDER.LMP"), mode).error, "Is a directory");
    EXPECT_EQ(files_.open_file(name_of("MISSING.LMP"), mode).error, "No such file or directory");
    EXPECT_EQ(files_.open_file("NUL", mode).error, "not a regular file");
  }
  EXPECT_FALSE(fs::exists(folder_ / "MISSING.LMP"));
}

TEST_F(Win32FileAccessTest, ReadsAtOffsetsAndStopsAtTheEnd) {
  make_file("DEMO.LMP", "0123456789");
  const FileResult<FileHandle> opened = files_.open_file(name_of("DEMO.LMP"), OpenMode::read_only);
  ASSERT_TRUE(opened.value.has_value());
  const FileHandle file = *opened.value;
  std::array<std::uint8_t, 4> out{};
  EXPECT_EQ(files_.read_at(file, 2, out).value, 4u);
  EXPECT_EQ(std::string(out.begin(), out.end()), "2345");
  EXPECT_EQ(files_.read_at(file, 8, out).value, 2u) << "only two bytes are left";
  EXPECT_EQ(files_.read_at(file, 10, out).value, 0u) << "at the end";
  EXPECT_EQ(files_.read_at(file, std::uint64_t{1} << 40, out).value, 0u) << "far past the end";
  EXPECT_TRUE(files_.close_file(file).done);
}

TEST_F(Win32FileAccessTest, WritesInPlaceWithoutTruncating) {
  const fs::path path = make_file("DEMO.LMP", "0123456789");
  const FileResult<FileHandle> file = files_.open_file(name_of("DEMO.LMP"), OpenMode::read_write);
  ASSERT_TRUE(file.value.has_value());
  const std::array<std::uint8_t, 2> bytes{'A', 'B'};
  EXPECT_TRUE(files_.write_at(*file.value, 3, bytes).done);
  EXPECT_TRUE(files_.close_file(*file.value).done);
  EXPECT_EQ(read_whole(path), "012AB56789");
}

// A second run opens the file for writing beside the first, waits on the lock while the first
// holds it and takes it once the first has closed the file; a reader is never held up.
TEST_F(Win32FileAccessTest, SecondOpenForWritingSucceedsAndTakesTheLockOnceReleased) {
  make_file("DEMO.LMP", "0123456789");
  const FileResult<FileHandle> first = files_.open_file(name_of("DEMO.LMP"), OpenMode::read_write);
  ASSERT_TRUE(first.value.has_value());
  EXPECT_TRUE(files_.lock_file(*first.value).done);
  const FileResult<FileHandle> second = files_.open_file(name_of("DEMO.LMP"), OpenMode::read_write);
  ASSERT_TRUE(second.value.has_value()) << second.error;
  const FileResult<FileHandle> reader = files_.open_file(name_of("DEMO.LMP"), OpenMode::read_only);
  ASSERT_TRUE(reader.value.has_value()) << reader.error;
  std::array<std::uint8_t, 10> out{};
  EXPECT_EQ(files_.read_at(*reader.value, 0, out).value, 10u) << "the lock blocks no reader";
  EXPECT_TRUE(files_.close_file(*first.value).done);
  EXPECT_TRUE(files_.lock_file(*second.value).done);
  EXPECT_TRUE(files_.close_file(*second.value).done);
  EXPECT_TRUE(files_.close_file(*reader.value).done);
}

TEST_F(Win32FileAccessTest, AReadOnlyFileIsNotChanged) {
  const fs::path path = make_file("LOCKED.LMP", "0123456789");
  ASSERT_NE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  const FileResult<FileHandle> file = files_.open_file(name_of("LOCKED.LMP"), OpenMode::read_write);
  EXPECT_EQ(file.error, "Permission denied");
  if (file.value) {
    const std::array<std::uint8_t, 2> bytes{'A', 'B'};
    EXPECT_FALSE(files_.write_at(*file.value, 0, bytes).done);
    files_.close_file(*file.value);
  }
  EXPECT_EQ(read_whole(path), "0123456789");
  const FileResult<FileHandle> reading =
      files_.open_file(name_of("LOCKED.LMP"), OpenMode::read_only);
  ASSERT_TRUE(reading.value.has_value()) << "reading it still works";
  EXPECT_TRUE(files_.close_file(*reading.value).done);
}

TEST_F(Win32FileAccessTest, HandlesAreSmallIntegersThatAClosedFileGivesBack) {
  make_file("ONE.LMP", "1");
  make_file("TWO.LMP", "22");
  const FileResult<FileHandle> one = files_.open_file(name_of("ONE.LMP"), OpenMode::read_only);
  const FileResult<FileHandle> two = files_.open_file(name_of("TWO.LMP"), OpenMode::read_only);
  ASSERT_TRUE(one.value && two.value);
  EXPECT_NE(*one.value, *two.value);
  EXPECT_EQ(files_.file_length(*two.value).value, 2u);
  EXPECT_TRUE(files_.close_file(*one.value).done);
  EXPECT_FALSE(files_.close_file(*one.value).done) << "closed twice";
  EXPECT_FALSE(files_.file_length(*one.value).value) << "a closed handle";
  const FileResult<FileHandle> again = files_.open_file(name_of("ONE.LMP"), OpenMode::read_only);
  ASSERT_TRUE(again.value.has_value());
  EXPECT_EQ(*again.value, *one.value) << "the freed slot is used again";
  EXPECT_EQ(files_.file_length(*again.value).value, 1u);
  EXPECT_TRUE(files_.close_file(*again.value).done);
  EXPECT_TRUE(files_.close_file(*two.value).done);
}

}  // namespace
}  // namespace veldrix::platform
