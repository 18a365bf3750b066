#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/run_failure.hpp"
#include "platform/system_files.hpp"
#include "support/deep_tree.hpp"
#include "support/folder_walk.hpp"
#include "support/outcomes.hpp"

namespace veldrix::platform {
namespace {

namespace fs = std::filesystem;

using testing::expect_done;
using testing::value_of;
using testing::walk_listing;

// Why name does not open in mode, or "" when it opens.
std::string refusal_of(const FileName& name, OpenMode mode) {
  Outcome<std::unique_ptr<OpenFile>> file = system_files().open_file(name, mode);
  if (file) {
    expect_done((*file)->close());
    return "";
  }
  EXPECT_EQ(file.failure().kind, FailureKind::open_failed);
  return file.failure().reason;
}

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
    Outcome<std::unique_ptr<OpenFile>> opened = system_files().open_file(name, OpenMode::read_only);
    if (!opened) return "(" + opened.failure().reason + ")";
    OpenFile& file = **opened;
    std::string bytes(value_of(file.length()), '\0');
    expect_done(
        file.read_at(0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size())));
    expect_done(file.close());
    return bytes;
  }

  // The name in both spellings, below the scratch folder.
  FileName both(const std::string& typed, const std::string& upper) const {
    return {root_.string() + "/" + typed, root_.string() + "/" + upper};
  }

  fs::path root_;
};

// A folder lists every regular file below it, whatever its name, in byte order: the app, not the
// platform, tells the demos. A link leads to a file but never into a folder; a FIFO is no file.
TEST_F(PosixFiles, FolderListsEveryRegularFileBelowItInByteOrder) {
  make_file("b.lmp", "1");
  make_file("a.txt", "2");
  make_file("Z/deep/c.LMP", "3");
  make_file("d.LMP/inside.wad", "4");
  fs::create_directories(root_ / "empty");
  fs::create_symlink(root_ / "a.txt", root_ / "link.lmp");
  fs::create_directory_symlink(root_ / "Z", root_ / "y");
  ASSERT_EQ(mkfifo((root_ / "pipe.lmp").c_str(), 0600), 0);
  const std::string at = root_.string() + "/";
  const std::vector<std::string> listed = {at + "Z/deep/c.LMP", at + "a.txt", at + "b.lmp",
                                           at + "d.LMP/inside.wad", at + "link.lmp"};
  EXPECT_EQ(walk_listing(system_files(), root_.string()), listed);
  EXPECT_EQ(walk_listing(system_files(), at), listed);
  EXPECT_EQ(walk_listing(system_files(), at + "empty"), std::vector<std::string>{});
  EXPECT_EQ(walk_listing(system_files(), at + "b.lmp"), std::nullopt);
  EXPECT_EQ(walk_listing(system_files(), at + "missing"), std::nullopt);
}

// Each folder's entries are sorted as they are read, a folder's name as NAME + "/": the order is
// the byte order of the whole paths, as if they had all been listed first and sorted.
TEST_F(PosixFiles, WalkGivesTheByteOrderOfTheWholePaths) {
  for (const char* name : {"a/b", "a-c", "A", "a.lmp", "a/b0/c", "a/b.d", "a0", "a/", "b/a/a"}) {
    if (std::string_view(name).ends_with('/')) continue;
    make_file(name, name);
  }
  fs::create_directories(root_ / "a" / "empty");
  std::vector<std::string> sorted;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_)) {
    if (entry.is_regular_file()) sorted.push_back(entry.path().string());
  }
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(walk_listing(system_files(), root_.string()), sorted);
  // The walk stops where its caller says, and visits nothing more.
  std::vector<std::string> visited;
  EXPECT_EQ(system_files().walk_folder(root_.string(),
                                       [&](FoundEntry& entry) {
                                         visited.push_back(entry.path());
                                         return visited.size() < 2;
                                       }),
            WalkEnd::stopped);
  EXPECT_EQ(visited, std::vector<std::string>(sorted.begin(), sorted.begin() + 2));
}

// A file 2,100 folders down, its path past PATH_MAX, is found and read: the walk opens each folder
// from the one above it, and each file from its folder. The walk reads on after it, in order.
TEST_F(PosixFiles, WalkReachesAndOpensAFilePastPathMax) {
  const std::string deep = testing::make_deep_tree(root_, 2100, "deep.lmp", "deep");
  ASSERT_FALSE(deep.empty());
  ASSERT_GT(deep.size(), std::size_t{PATH_MAX});
  make_file("e.lmp", "after");
  std::vector<std::string> found;
  std::vector<std::string> contents;
  const WalkEnd end = system_files().walk_folder(root_.string(), [&](FoundEntry& entry) {
    found.push_back(entry.path());
    Outcome<std::unique_ptr<OpenFile>> opened = entry.open();
    if (!opened) return true;
    std::string bytes(value_of((*opened)->length()), '\0');
    expect_done((*opened)->read_at(
        0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size())));
    expect_done((*opened)->close());
    contents.push_back(bytes);
    return true;
  });
  testing::remove_deep_tree(root_, "deep.lmp");
  EXPECT_EQ(end, WalkEnd::walked);
  EXPECT_EQ(found, (std::vector<std::string>{deep, root_.string() + "/e.lmp"}));
  EXPECT_EQ(contents, (std::vector<std::string>{"deep", "after"}));
}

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

// The open file names the spelling that found it: as typed, upper-cased, ignoring case, bare.
TEST_F(PosixFiles, OpenFileTellsTheSpellingThatFoundIt) {
  make_file("x.lmp", "typed");
  make_file("Sub/Y.LMP", "upper");
  make_file("Sub/Deep/z.Lmp", "stored");
  make_file("noext", "bare");
  const std::string base = root_.string() + "/";
  struct Case {
    FileName name;
    std::string opened;
  };
  FileName bare(base + "noext.LMP", base + "NOEXT.LMP");
  bare.bare = base + "noext";
  const Case cases[] = {
      {both("x.lmp", "X.LMP"), "x.lmp"},
      {both("sub/y.lmp", "SUB/Y.LMP"), "Sub/Y.LMP"},
      {both("sub/deep/z.lmp", "SUB/DEEP/Z.LMP"), "Sub/Deep/z.Lmp"},
      {bare, "noext"},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<OpenFile> file =
        testing::value_of(system_files().open_file(c.name, OpenMode::read_only));
    EXPECT_EQ(file->found_as(c.name), base + c.opened) << c.name.typed;
    testing::expect_done(file->close());
  }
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
      EXPECT_EQ(refusal_of((root_ / name).string(), mode), reason) << name;
    }
  }
}

TEST_F(PosixFiles, ReadsAndWritesStayInPlace) {
  make_file("D.LMP", "0123456789");
  const std::string name = (root_ / "D.LMP").string();
  const std::unique_ptr<OpenFile> file =
      value_of(system_files().open_file(name, OpenMode::read_write));
  std::array<std::uint8_t, 6> bytes{};
  expect_done(file->read_at(4, bytes));
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 6>{'4', '5', '6', '7', '8', '9'}));
  EXPECT_EQ(value_of(file->length()), 10u);
  const std::array<std::uint8_t, 3> written = {'a', 'b', 'c'};
  expect_done(file->write_at(2, written));
  expect_done(file->close());
  EXPECT_EQ(contents_of(name), "01abc56789");
}

// The length measured at the open holds to the close: a file cut short fails the read that
// reaches past its end, and one that grew fails the close.
TEST_F(PosixFiles, FileChangedWhileOpenIsAFailure) {
  const std::string name = (root_ / "D.LMP").string();
  std::array<std::uint8_t, 4> bytes{};
  {
    make_file("D.LMP", "0123456789");
    const std::unique_ptr<OpenFile> file =
        value_of(system_files().open_file(name, OpenMode::read_only));
    fs::resize_file(name, 6);
    expect_done(file->read_at(0, bytes));
    EXPECT_EQ(testing::failure_of(file->read_at(4, bytes)).kind, FailureKind::file_changed);
    EXPECT_EQ(testing::failure_of(file->close()).kind, FailureKind::file_changed);
  }
  {
    make_file("D.LMP", "0123456789");
    const std::unique_ptr<OpenFile> file =
        value_of(system_files().open_file(name, OpenMode::read_only));
    std::ofstream(name, std::ios::binary | std::ios::app) << "more";
    expect_done(file->read_at(6, bytes));
    EXPECT_EQ(testing::failure_of(file->close()).kind, FailureKind::file_changed);
  }
}

TEST_F(PosixFiles, LengthOfAFileBeyondFourGigabytesIsExact) {
  const fs::path sparse = root_ / "BIG.LMP";
  make_file("BIG.LMP", "");
  fs::resize_file(sparse, 5ULL << 30);
  const std::unique_ptr<OpenFile> file =
      value_of(system_files().open_file(sparse.string(), OpenMode::read_only));
  EXPECT_EQ(value_of(file->length()), 5ULL << 30);
  expect_done(file->close());
}

TEST_F(PosixFiles, OpeningNeverCreatesAFile) {
  const fs::path missing = root_ / "NEW.LMP";
  EXPECT_EQ(refusal_of(missing.string(), OpenMode::read_write), "No such file or directory");
  EXPECT_FALSE(fs::exists(missing));
}

// The lock is held on the whole file from lock() until the file is closed, by close() or by its
// destructor, as another open of the same file sees it; a file open for reading only takes no
// lock.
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
  std::unique_ptr<OpenFile> file = value_of(files.open_file(name, OpenMode::read_write));
  EXPECT_FALSE(held_by_another());
  expect_done(file->lock());
  EXPECT_TRUE(held_by_another());
  expect_done(file->close());
  EXPECT_FALSE(held_by_another());

  file = value_of(files.open_file(name, OpenMode::read_write));
  expect_done(file->lock());
  EXPECT_TRUE(held_by_another());
  file.reset();
  EXPECT_FALSE(held_by_another()) << "the destructor closes a file not closed";

  const std::unique_ptr<OpenFile> reading = value_of(files.open_file(name, OpenMode::read_only));
  const Outcome<void> locked = reading->lock();
  ASSERT_FALSE(locked) << "a file open for reading was locked";
  EXPECT_EQ(locked.failure().kind, FailureKind::lock_failed);
  EXPECT_EQ(locked.failure().reason, "Bad file descriptor");
  expect_done(reading->close());
  ::close(observer);
}

}  // namespace
}  // namespace veldrix::platform
