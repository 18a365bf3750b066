// The real binary on a demo that another program cuts short or extends while the run reads it:
// the demo's failure, never figures made up from bytes that are not there. The change is made
// when the run's first read of the file is seen (inotify's IN_ACCESS), with most of the file's
// 256 MiB still to read, so that a loaded machine still changes it in time.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>

#include "e2e/process.hpp"
#include "support/demo_builder.hpp"

namespace veldrix::testing {
namespace {

namespace fs = std::filesystem;

// Waits up to ten seconds for the first read of the file that watch was made for.
bool first_read_seen(int watch) {
  pollfd ready{watch, POLLIN, 0};
  if (poll(&ready, 1, 10000) != 1) return false;
  alignas(inotify_event) char events[4096];
  return ::read(watch, events, sizeof events) > 0;
}

TEST(ChangedFile, DemoCutShortOrGrownWhileReadIsAFailure) {
  constexpr std::uintmax_t length = std::uintmax_t{256} << 20;
  const std::string header = header_text({109, 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  const std::string changed = "the file changed while it was read";
  struct Case {
    std::string label;
    std::string option;
    std::uintmax_t new_length;
    std::string output;  // or, when it starts with '*', a line the output holds
  };
  for (const Case& c : {
           Case{"cut, --json", "--json", 6000,
                "{\"file\":\"big.lmp\",\"member\":null,\"error\":\"" + changed + "\"}\n"},
           Case{"grown, --json", "--json", length + 4096,
                "{\"file\":\"big.lmp\",\"member\":null,\"error\":\"" + changed + "\"}\n"},
           Case{"cut, --stats", "--stats", 6000, "*Error       : BIG.LMP: " + changed + "\r\n"},
       }) {
    SCOPED_TRACE(c.label);
    const ScratchFolder folder;
    const fs::path demo = folder.path() / "big.lmp";
    write_file(demo, header);
    fs::resize_file(demo, length);
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, demo.c_str(), IN_ACCESS), 0);
    StartedRun run({c.option, "big.lmp"}, {.directory = folder.path(), .run_as = {}});
    const bool seen = first_read_seen(watch);
    fs::resize_file(demo, c.new_length);
    ::close(watch);
    const RunResult result = run.finish();
    ASSERT_TRUE(seen);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "veldrix: BIG.LMP: " + changed + "\n");
    if (c.output.starts_with('*')) {
      EXPECT_NE(result.output.find(c.output.substr(1)), std::string::npos) << result.output;
    } else {
      EXPECT_EQ(result.output, c.output);
    }
  }
}

}  // namespace
}  // namespace veldrix::testing
