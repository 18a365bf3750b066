/*
 * Opens, locks and closes files held in memory through DemoFile, and checks which RunFailure comes
 * out when a step fails and that no file is left open or locked. failure_of turns the thrown
 * failure into a value, so its kind and reason are compared after the DemoFile has been unwound.
 */
#include "demo/demo_file.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "common/run_failure.hpp"
#include "support/memory_files.hpp"

namespace veldrix::demo {
namespace {

using testing::MemoryFiles;

// The failure that action raises; fails the test when it raises none.
RunFailure failure_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunFailure& failure) {
    return failure;
  }
  ADD_FAILURE() << "no RunFailure raised";
  // ADD_FAILURE marks the test as failed but does not stop it, so the caller still needs a value.
  return {};
}

TEST(DemoFile, FailuresCarryTheirKindAndTheSystemsMessage) {
  MemoryFiles files;
  files.files["RO.LMP"] = {1, 2, 3};
  files.read_only.insert("RO.LMP");
  const RunFailure missing =
      failure_of([&] { DemoFile(files, "NONE.LMP", platform::OpenMode::read_only); });
  EXPECT_EQ(missing.kind, FailureKind::open_failed);
  EXPECT_EQ(missing.reason, "No such file or directory");
  const RunFailure read_only =
      failure_of([&] { DemoFile(files, "RO.LMP", platform::OpenMode::read_write); });
  EXPECT_EQ(read_only.kind, FailureKind::open_failed);
  EXPECT_EQ(read_only.reason, "Permission denied");
  // No destructor runs for an object whose constructor threw, so a failed open must itself leave
  // nothing open.
  EXPECT_EQ(files.open_count(), 0u);
}

TEST(DemoFile, LockIsHeldUntilTheFileIsClosedOnEveryPath) {
  MemoryFiles files;
  files.files["D.LMP"] = {1, 2, 3};
  {
    DemoFile file(files, "D.LMP", platform::OpenMode::read_write);
    file.lock();
    EXPECT_TRUE(files.is_locked("D.LMP"));
    file.close();
    EXPECT_FALSE(files.is_locked("D.LMP"));
  }
  const RunFailure unwound = failure_of([&] {
    DemoFile file(files, "D.LMP", platform::OpenMode::read_write);
    file.lock();
    // Thrown with the lock held and no call to close(), so releasing the lock is left to the
    // destructor during unwinding.
    throw RunFailure{FailureKind::no_player_present};
  });
  EXPECT_EQ(unwound.kind, FailureKind::no_player_present);
  EXPECT_FALSE(files.is_locked("D.LMP"));
  EXPECT_EQ(files.open_count(), 0u);
}

TEST(DemoFile, LockThatCannotBeTakenIsALockFailure) {
  MemoryFiles files;
  files.files["D.LMP"] = {1, 2, 3};
  // lock_fails is still false here, so this refusal comes from the read-only mode alone.
  const RunFailure reading = failure_of([&] {
    DemoFile file(files, "D.LMP", platform::OpenMode::read_only);
    file.lock();
  });
  EXPECT_EQ(reading.kind, FailureKind::lock_failed);
  EXPECT_EQ(reading.reason, "Bad file descriptor");
  files.lock_fails = true;
  const RunFailure refused = failure_of([&] {
    DemoFile file(files, "D.LMP", platform::OpenMode::read_write);
    file.lock();
  });
  EXPECT_EQ(refused.kind, FailureKind::lock_failed);
  EXPECT_EQ(refused.reason, "No locks available");
  EXPECT_EQ(files.open_count(), 0u);
}

}  // namespace
}  // namespace veldrix::demo
