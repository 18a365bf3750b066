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

  // The bytes of the file that name opens to, or the reason it does not open.
  std::string contents_of(const FileName& name) {
    FileAccess& files = system_files();
    const FileResult<FileHandle> file = files.open_file(name, OpenMode::read_only);
    if (!file.value) return "(" + file.error + ")";
    std::array<std::uint8_t, 64> buffer{};
    const FileResult<std::size_t> got = files.read_at(*file.value, 0, buffer);
    EXPECT_TRUE(files.close_file(*file.value).done);
    return got.value ? std::string(buffer.begin(),
                                   buffer.begin() + static_cast<std::ptrdiff_t>(*got.value))
                     : "(read failed)";
  }

  // The name in both spellings, below the scratch folder.
  FileName both(const std::string& typed, const std::string& upper) const {
    return {root_.string() + "/" + typed, root_.string() + "/" + upper};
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
  EXPECT_EQ(contents_of(base + "DEMOS/DOOM3/FD2DEMO2.LMP"), "(No such file or directory)");
  EXPECT_EQ(contents_of(base + "DEMOS/DOOM2/FD2DEMO2.LMP/X"), "(No such file or directory)");
  EXPECT_EQ(contents_of(base + "Demos/Doom2/fd2demo2.lmp/X"), "(Not a directory)");
  EXPECT_EQ(contents_of(""), "(No such file or directory)");
}

// The name as typed comes first, then the upper-cased name, then each component ignoring case,
// where a component as typed or upper-cased again comes before the first in byte order.
TEST_F(PosixFiles, NameAsTypedComesBeforeTheUpperCasedName) {
  make_file("x.lmp", "typed x");
  make_file("X.LMP", "upper x");
  make_file("Y.lmp", "capital y");
  make_file("y.lmp", "small y");
  make_file("Sub/x.lmp", "typed in sub");
  make_file("Sub/X.LMP", "upper in sub");
  make_file("Sub/Z.lmp", "only z");
  EXPECT_EQ(contents_of(both("x.lmp", "X.LMP")), "typed x");
  EXPECT_EQ(contents_of(both("x.LMP", "X.LMP")), "upper x");
  EXPECT_EQ(contents_of(both("./y.lmp", "./Y.LMP")), "small y");
  EXPECT_EQ(contents_of(both("y.LMP", "Y.LMP")), "capital y");  // the first in byte order
  EXPECT_EQ(contents_of(both("sub/x.lmp", "SUB/X.LMP")), "typed in sub");
  EXPECT_EQ(contents_of(both("SUB/x.LMP", "SUB/X.LMP")), "upper in sub");
  EXPECT_EQ(contents_of(both("sub/z.lmp", "SUB/Z.LMP")), "only z");
}

// Something found under an earlier spelling decides, even when it is no file.
TEST_F(PosixFiles, FirstSpellingFoundDecidesAndTellsWhyItFails) {
  fs::create_directories(root_ / "d.lmp");
  make_file("D.LMP", "upper");
  EXPECT_EQ(contents_of(both("d.lmp", "D.LMP")), "(Is a directory)");
  EXPECT_EQ(contents_of(both("D.LMP", "D.LMP")), "upper");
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
  const std::pair<const char*, const char*> cases[] = {
      {"DIR.LMP", "Is a directory"},
      {"PIPE.LMP", "not a regular file"},
      {"NULL.LMP", "not a regular file"},
  };
  for (const auto& [name, reason] : cases) {
    for (const OpenMode mode : {OpenMode::read_only, OpenMode::read_write}) {
      const FileResult<FileHandle> opened = system_files().open_file((root_ / name).string(), mode);
      EXPECT_FALSE(opened.value) << name;
      EXPECT_EQ(opened.error, reason) << name;
    }
  }
}

TEST_F(PosixFiles, ReadsStopAtTheEndAndWritesStayInPlace) {
  make_file("D.LMP", "0123456789");
  FileAccess& files = system_files();
  const std::string name = (root_ / "D.LMP").string();
  const FileResult<FileHandle> opened = files.open_file(name, OpenMode::read_write);
  ASSERT_TRUE(opened.value);
  const FileHandle file = *opened.value;
  std::array<std::uint8_t, 13> header{};
  EXPECT_EQ(files.read_at(file, 4, header).value, 6u);
  EXPECT_EQ(files.read_at(file, 40, header).value, 0u);
  EXPECT_EQ(files.file_length(file).value, 10u);
  const std::array<std::uint8_t, 3> bytes = {'a', 'b', 'c'};
  EXPECT_TRUE(files.write_at(file, 2, bytes).done);
  EXPECT_TRUE(files.close_file(file).done);
  EXPECT_EQ(contents_of(name), "01abc56789");
}

TEST_F(PosixFiles, LengthOfAFileBeyondFourGigabytesIsExact) {
  const fs::path sparse = root_ / "BIG.LMP";
  make_file("BIG.LMP", "");
  fs::resize_file(sparse, 5ULL << 30);
  FileAccess& files = system_files();
  const FileResult<FileHandle> file = files.open_file(sparse.string(), OpenMode::read_only);
  ASSERT_TRUE(file.value);
  EXPECT_EQ(files.file_length(*file.value).value, 5ULL << 30);
  EXPECT_TRUE(files.close_file(*file.value).done);
}

TEST_F(PosixFiles, OpeningNeverCreatesAFile) {
  const fs::path missing = root_ / "NEW.LMP";
  EXPECT_EQ(system_files().open_file(missing.string(), OpenMode::read_write).error,
            "No such file or directory");
  EXPECT_FALSE(fs::exists(missing));
}

// The lock is held on the whole file from lock_file to close_file, as another open of the same
// file sees it; a file open for reading only takes no lock.
TEST_F(PosixFiles, LockIsExclusiveOnTheWholeFileUntilClosed) {
  make_file("L.LMP", "0123456789");
  const std::string name = (root_ / "L.LMP").string();
  FileAccess& files = system_files();
  const int observer = ::open(name.c_str(), O_RDWR);
  ASSERT_GE(observer, 0);
  const auto held_by_another = [&] {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    EXPECT_EQ(fcntl(observer, F_OFD_GETLK, &probe), 0);
    return probe.l_type != F_UNLCK;
  };
  const FileResult<FileHandle> file = files.open_file(name, OpenMode::read_write);
  ASSERT_TRUE(file.value);
  EXPECT_FALSE(held_by_another());
  EXPECT_TRUE(files.lock_file(*file.value).done);
  EXPECT_TRUE(held_by_another());
  EXPECT_TRUE(files.close_file(*file.value).done);
  EXPECT_FALSE(held_by_another());

  const FileResult<FileHandle> reading = files.open_file(name, OpenMode::read_only);
  ASSERT_TRUE(reading.value);
  EXPECT_EQ(files.lock_file(*reading.value).error, "Bad file descriptor");
  EXPECT_TRUE(files.close_file(*reading.value).done);
  ::close(observer);
}

}  // namespace
}  // namespace veldrix::platform
