#include "app/ordered_work.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace veldrix::app {
namespace {

using Work = OrderedWork<std::size_t, std::string>;

// Items 0..count-1, each made into its text after a pause that varies from item to item, so the
// workers finish them out of order.
struct Outcomes {
  std::vector<std::string> handed;
  std::size_t taken = 0;
  std::size_t most_out = 0;  // the most items taken and not yet handed on
  std::vector<std::thread::id> made_on;
};

Outcomes run(std::size_t jobs, std::size_t count, std::size_t stop_after = SIZE_MAX) {
  Outcomes result;
  std::atomic<std::size_t> out{0};
  std::mutex made_lock;
  Work work(
      jobs,
      [&](std::size_t& item, std::string& text) {
        std::this_thread::sleep_for(std::chrono::microseconds((item * 7919) % 300));
        const std::lock_guard<std::mutex> held(made_lock);
        result.made_on.push_back(std::this_thread::get_id());
        text = std::to_string(item);
      },
      [&](std::string& text) {
        --out;
        result.handed.push_back(text);
        return result.handed.size() < stop_after;
      });
  while (result.taken < count) {
    result.most_out = std::max(result.most_out, ++out);
    if (!work.add(result.taken++)) break;
  }
  work.finish();
  return result;
}

std::vector<std::string> texts(std::size_t count) {
  std::vector<std::string> all;
  for (std::size_t i = 0; i < count; ++i) all.push_back(std::to_string(i));
  return all;
}

TEST(OrderedWork, ResultsAreHandedOnInTheOrderTakenWhateverTheJobs) {
  for (const std::size_t jobs : {1u, 2u, 7u, 15u}) {
    for (const std::size_t count : {0u, 1u, 5u, 300u}) {
      const Outcomes done = run(jobs, count);
      EXPECT_EQ(done.handed, texts(count)) << jobs << " jobs, " << count << " items";
      // Only a bounded number of items are out at once.
      EXPECT_LE(done.most_out, jobs <= 1 ? 1 : jobs * Work::out_per_job + 1) << jobs;
    }
  }
}

TEST(OrderedWork, OneJobStartsNoThread) {
  const Outcomes done = run(1, 20);
  for (const std::thread::id id : done.made_on) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(OrderedWork, AFalseFromHandOnStopsTheRun) {
  for (const std::size_t jobs : {1u, 7u}) {
    const Outcomes done = run(jobs, 1000, 10);
    EXPECT_EQ(done.handed, texts(10)) << jobs;
    // Nothing is added once the run stopped, beyond what was out then.
    EXPECT_LE(done.taken, 11 + (jobs <= 1 ? 0 : jobs * Work::out_per_job)) << jobs;
  }
}

}  // namespace
}  // namespace veldrix::app
