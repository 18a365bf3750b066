// What every open file does above its system's calls: bytes past the end read as 0; and the
// failures, the lock and the closing, on the in-memory files the other tests use.
#include "platform/open_file.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "common/run_failure.hpp"
#include "support/memory_files.hpp"
#include "support/outcomes.hpp"

namespace veldrix::platform {
namespace {

using testing::expect_done;
using testing::failure_of;
using testing::MemoryFiles;
using testing::value_of;

// Nothing is made up: a read the file does not fill fails, as a file that ended early does.
TEST(OpenFile, ReadTheFileDoesNotFillIsAFailure) {
  MemoryFiles files;
  files.files["D.LMP"] = {1, 2, 3};
  const std::unique_ptr<OpenFile> file = value_of(files.open_file("D.LMP", OpenMode::read_only));
  std::array<std::uint8_t, 2> bytes{};
  expect_done(file->read_at(1, bytes));
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 2>{2, 3}));
  for (const std::uint64_t offset : {2u, 40u}) {
    EXPECT_EQ(failure_of(file->read_at(offset, bytes)).kind, FailureKind::file_changed) << offset;
  }
  expect_done(file->close());
}

TEST(OpenFile, LockIsHeldUntilTheFileIsClosedOnEveryPath) {
  MemoryFiles files;
  files.files["D.LMP"] = {1, 2, 3};
  {
    const std::unique_ptr<OpenFile> file = value_of(files.open_file("D.LMP", OpenMode::read_write));
    expect_done(file->lock());
    EXPECT_TRUE(files.is_locked("D.LMP"));
    expect_done(file->close());
    EXPECT_FALSE(files.is_locked("D.LMP"));
  }
  // A step that gives a failure back after taking the lock drops the file without close().
  const auto refuse_when_locked = [&]() -> Outcome<void> {
    const std::unique_ptr<OpenFile> file = value_of(files.open_file("D.LMP", OpenMode::read_write));
    if (Outcome<void> locked = file->lock(); !locked) return locked;
    EXPECT_TRUE(files.is_locked("D.LMP"));
    return RunFailure{FailureKind::no_player_present};
  };
  const RunFailure returned = failure_of(refuse_when_locked());
  EXPECT_EQ(returned.kind, FailureKind::no_player_present);
  EXPECT_FALSE(files.is_locked("D.LMP"));
  EXPECT_EQ(files.open_count(), 0u);
}

TEST(OpenFile, LockThatCannotBeTakenIsALockFailure) {
  MemoryFiles files;
  files.files["D.LMP"] = {1, 2, 3};
  const RunFailure reading =
      failure_of(value_of(files.open_file("D.LMP", OpenMode::read_only))->lock());
  EXPECT_EQ(reading.kind, FailureKind::lock_failed);
  EXPECT_EQ(reading.reason, "Bad file descriptor");
  files.lock_fails = true;
  const RunFailure refused =
      failure_of(value_of(files.open_file("D.LMP", OpenMode::read_write))->lock());
  EXPECT_EQ(refused.kind, FailureKind::lock_failed);
  EXPECT_EQ(refused.reason, "No locks available");
  EXPECT_EQ(files.open_count(), 0u);
}

}  // namespace
}  // namespace veldrix::platform
