// Two runs of the real binary that rewrite the same demo at once: the rewrite holds the file's
// lock from its read to its write, so neither run's change is lost. Both runs of a pair wait at
// a gate (a shell reading a pipe) until the test closes it, so they start at the same moment;
// nothing here is timed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <tuple>

#include "e2e/process.hpp"
#include "support/demo_builder.hpp"

namespace veldrix::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t map_byte = 3;
constexpr std::size_t viewer_byte = 8;

class ConcurrentRewrites : public ::testing::Test {
 protected:
  void SetUp() override {
    // Four players present, viewed by player 1, on map 1.
    write_file(demo(), demo_file({109, 3, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1}, 35));
  }
  fs::path demo() const { return folder.path() / "COOP.LMP"; }
  int byte_at(std::size_t offset) const {
    return static_cast<unsigned char>(read_file(demo()).at(offset));
  }

  // Starts both runs, opens the gate, then waits for both; each must succeed. Gives which runs
  // succeeded, so a failing run is reported and the pair is still judged by the runs that did.
  std::pair<bool, bool> run_pair(const std::vector<std::string>& first,
                                 const std::vector<std::string>& second) {
    int gate[2];
    EXPECT_EQ(pipe2(gate, O_CLOEXEC), 0);  // the runs must not hold the gate open
    const RunSettings settings{.directory = folder.path(),
                               .run_as = {"sh", "-c", "read gate; exec \"$@\" </dev/null", "sh"},
                               .standard_input = gate[0]};
    StartedRun one(first, settings);
    StartedRun two(second, settings);
    close(gate[0]);
    close(gate[1]);
    return {succeeded(one.finish()), succeeded(two.finish())};
  }

  static bool succeeded(const RunResult& result) {
    if (result.status == 0) return true;
    ADD_FAILURE() << "status " << result.status << ", errors [" << result.errors << "], output ["
                  << result.output << "]";
    return false;
  }

  ScratchFolder folder;
};

TEST_F(ConcurrentRewrites, TwoHundredPairsOfViewRunsAdvanceFourHundredSteps) {
  int lost_pairs = 0;
  for (int pair = 1; pair <= 200; ++pair) {
    const int before = byte_at(viewer_byte);
    const auto [one, two] = run_pair({"coop", "-view"}, {"coop", "-view"});
    const int after = byte_at(viewer_byte);
    if (after != (before + int{one} + int{two}) % 4) {
      ++lost_pairs;
      ADD_FAILURE() << "pair " << pair << ": viewer " << before << " became " << after;
    }
  }
  EXPECT_EQ(lost_pairs, 0);
  EXPECT_EQ(byte_at(viewer_byte), 400 % 4);
  EXPECT_EQ(byte_at(map_byte), 1);
}

TEST_F(ConcurrentRewrites, WarpBesideViewKeepsBothChanges) {
  for (int pair = 1; pair <= 100; ++pair) {
    std::string bytes = read_file(demo());
    bytes[map_byte] = 1;
    write_file(demo(), bytes);
    const int viewer = byte_at(viewer_byte);
    bool warped = false;
    bool viewed = false;
    if (pair % 2 == 0) {
      std::tie(warped, viewed) = run_pair({"coop", "-warp", "20"}, {"coop", "-view"});
    } else {
      std::tie(viewed, warped) = run_pair({"coop", "-view"}, {"coop", "-warp", "20"});
    }
    EXPECT_EQ(byte_at(map_byte), warped ? 20 : 1) << "pair " << pair << " lost the map";
    EXPECT_EQ(byte_at(viewer_byte), (viewer + int{viewed}) % 4)
        << "pair " << pair << " lost the view";
  }
}

}  // namespace
}  // namespace veldrix::testing
