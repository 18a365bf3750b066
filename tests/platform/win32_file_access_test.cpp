// The Win32 file access, on real files in a scratch folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/run_failure.hpp"
#include "platform/system_files.hpp"
#include "support/folder_walk.hpp"
#include "support/outcomes.hpp"

namespace veldrix::platform {
namespace {

namespace fs = std::filesystem;

using testing::expect_done;
using testing::value_of;
using testing::walk_listing;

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

  // Why name does not open in mode, or "" when it opens.
  std::string refusal_of(const FileName& name, OpenMode mode) {
    Outcome<std::unique_ptr<OpenFile>> file = files_.open_file(name, mode);
    if (file) {
      expect_done((*file)->close());
      return "";
    }
    EXPECT_EQ(file.failure().kind, FailureKind::open_failed);
    return file.failure().reason;
  }

  FileAccess& files_ = system_files();
  fs::path folder_;
};

// A folder lists every file below it, whatever its name, in byte order: the app, not the
// platform, tells the demos.
TEST_F(Win32FileAccessTest, FolderListsEveryFileBelowItInByteOrder) {
  make_file("b.lmp", "1");
  make_file("a.txt", "2");
  make_file("Z/deep/c.LMP", "3");
  fs::create_directories(folder_ / "empty");
  const std::string at = name_of("");
  const std::vector<std::string> listed = {at + "Z/deep/c.LMP", at + "a.txt", at + "b.lmp"};
  EXPECT_EQ(walk_listing(files_, name_of("")), listed);
  EXPECT_EQ(walk_listing(files_, name_of("empty")), std::vector<std::string>{});
  EXPECT_EQ(walk_listing(files_, name_of("b.lmp")), std::nullopt);
}

// Each folder's entries are sorted as they are read, a folder's name as NAME + "/": the byte order
// of the whole paths. (The file system ignores case: "A" and "a" cannot stand side by side.)
TEST_F(Win32FileAccessTest, WalkGivesTheByteOrderOfTheWholePaths) {
  for (const char* name : {"a/b", "a-c", "a.lmp", "a/b0/c", "a/b.d", "a0", "B/a/a"}) {
    make_file(name, name);
  }
  const std::string at = name_of("");
  const std::vector<std::string> sorted = {at + "B/a/a", at + "a-c",    at + "a.lmp", at + "a/b",
                                           at + "a/b.d", at + "a/b0/c", at + "a0"};
  EXPECT_EQ(walk_listing(files_, name_of("")), sorted);
}

// A file 300 folders down, past MAX_PATH, is found and read through the long-path form. (Wine
// takes minutes to make the 2,100 folders the POSIX test makes.)
TEST_F(Win32FileAccessTest, WalkReachesAndOpensAFilePastMaxPath) {
  std::wstring deep = L"\\\\?\\" + fs::absolute(folder_).wstring();
  for (wchar_t& c : deep) c = c == L'/' ? L'\\' : c;
  std::string expected = name_of("");
  constexpr int depth = 300;
  for (int level = 0; level < depth; ++level) {
    deep += L"\\d";
    ASSERT_NE(CreateDirectoryW(deep.c_str(), nullptr), 0) << level;
    expected += "d/";
  }
  const HANDLE file = CreateFileW((deep + L"\\deep.lmp").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_NE(WriteFile(file, "deep", 4, &written, nullptr), 0);
  CloseHandle(file);
  std::string contents;
  std::vector<std::string> found;
  EXPECT_EQ(files_.walk_folder(name_of(""),
                               [&](FoundEntry& entry) {
                                 found.push_back(entry.path());
                                 Outcome<std::unique_ptr<OpenFile>> opened = entry.open();
                                 if (!opened) return true;
                                 contents.assign(4, '\0');
                                 expect_done((*opened)->read_at(
                                     0, std::span(reinterpret_cast<std::uint8_t*>(contents.data()),
                                                  contents.size())));
                                 expect_done((*opened)->close());
                                 return true;
                               }),
            WalkEnd::walked);
  EXPECT_EQ(found, std::vector<std::string>{expected + "deep.lmp"});
  EXPECT_EQ(contents, "deep");
  DeleteFileW((deep + L"\\deep.lmp").c_str());
  ASSERT_GT(expected.size(), std::size_t{MAX_PATH});
  for (int level = 0; level < depth; ++level) {
    RemoveDirectoryW(deep.c_str());
    deep.resize(deep.size() - 2);
  }
}

// The name as typed is opened, and the file system matches it ignoring case.
TEST_F(Win32FileAccessTest, FindsAFileWhoseNameDiffersInCaseAlsoThroughFolders) {
  make_file("Demos/fd1Demo1.lmp", "abc");
  const std::unique_ptr<OpenFile> file = value_of(files_.open_file(
      {name_of("demos/fd1demo1.lmp"), name_of("DEMOS/FD1DEMO1.LMP")}, OpenMode::read_only));
  EXPECT_EQ(value_of(file->length()), 3u);
  expect_done(file->close());
}

TEST_F(Win32FileAccessTest, RefusesWhatIsNoRegularFileWithItsReasonAndNeverCreatesOne) {
  fs::create_directories(folder_ / "FOLDER.LMP");
  for (const OpenMode mode : {OpenMode::read_only, OpenMode::read_write}) {
    EXPECT_EQ(refusal_of(name_of("FOLDER.LMP"), mode), "Is a directory");
    EXPECT_EQ(refusal_of(name_of("MISSING.LMP"), mode), "No such file or directory");
    EXPECT_EQ(refusal_of("NUL", mode), "not a regular file");
  }
  EXPECT_FALSE(fs::exists(folder_ / "MISSING.LMP"));
}

// Nothing past the length measured at the open is made up, and a file that grew fails the close.
TEST_F(Win32FileAccessTest, ReadsAtOffsetsWithinTheLengthMeasuredAtTheOpen) {
  const fs::path path = make_file("DEMO.LMP", "0123456789");
  const std::unique_ptr<OpenFile> file =
      value_of(files_.open_file(name_of("DEMO.LMP"), OpenMode::read_only));
  std::array<std::uint8_t, 4> out{};
  expect_done(file->read_at(2, out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "2345");
  for (const std::uint64_t offset : {std::uint64_t{8}, std::uint64_t{10}, std::uint64_t{1} << 40}) {
    EXPECT_EQ(testing::failure_of(file->read_at(offset, out)).kind, FailureKind::file_changed)
        << offset;
  }
  std::ofstream(path, std::ios::binary | std::ios::app) << "more";
  EXPECT_EQ(testing::failure_of(file->close()).kind, FailureKind::file_changed);
}

TEST_F(Win32FileAccessTest, WritesInPlaceWithoutTruncating) {
  const fs::path path = make_file("DEMO.LMP", "0123456789");
  const std::unique_ptr<OpenFile> file =
      value_of(files_.open_file(name_of("DEMO.LMP"), OpenMode::read_write));
  const std::array<std::uint8_t, 2> bytes{'A', 'B'};
  expect_done(file->write_at(3, bytes));
  expect_done(file->close());
  EXPECT_EQ(read_whole(path), "012AB56789");
}

// A second run opens the file for writing beside the first, waits on the lock while the first
// holds it and takes it once the first has closed the file; a reader is never held up.
TEST_F(Win32FileAccessTest, SecondOpenForWritingSucceedsAndTakesTheLockOnceReleased) {
  make_file("DEMO.LMP", "0123456789");
  const std::unique_ptr<OpenFile> first =
      value_of(files_.open_file(name_of("DEMO.LMP"), OpenMode::read_write));
  expect_done(first->lock());
  const std::unique_ptr<OpenFile> second =
      value_of(files_.open_file(name_of("DEMO.LMP"), OpenMode::read_write));
  const std::unique_ptr<OpenFile> reader =
      value_of(files_.open_file(name_of("DEMO.LMP"), OpenMode::read_only));
  std::array<std::uint8_t, 10> out{};
  expect_done(reader->read_at(0, out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "0123456789") << "the lock blocks no reader";
  expect_done(first->close());
  expect_done(second->lock());
  expect_done(second->close());
  expect_done(reader->close());
}

TEST_F(Win32FileAccessTest, AReadOnlyFileIsNotChanged) {
  const fs::path path = make_file("LOCKED.LMP", "0123456789");
  ASSERT_NE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  EXPECT_EQ(refusal_of(name_of("LOCKED.LMP"), OpenMode::read_write), "Permission denied");
  EXPECT_EQ(read_whole(path), "0123456789");
  EXPECT_EQ(refusal_of(name_of("LOCKED.LMP"), OpenMode::read_only), "") << "reading still works";
}

// A file dropped without close() is closed all the same, its lock with it: nothing holds the
// file open, so an open that shares it with no one succeeds.
TEST_F(Win32FileAccessTest, DestructorClosesAFileNotClosed) {
  const fs::path path = make_file("DEMO.LMP", "0123456789");
  expect_done(value_of(files_.open_file(name_of("DEMO.LMP"), OpenMode::read_write))->lock());
  const HANDLE alone = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(alone, INVALID_HANDLE_VALUE) << "the file is still open";
  if (alone != INVALID_HANDLE_VALUE) CloseHandle(alone);
}

}  // namespace
}  // namespace veldrix::platform
