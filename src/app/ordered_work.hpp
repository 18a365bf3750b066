// The second form's one pool of worker threads: items taken from a source one at a time, each made
// into its result on a worker, and every result handed on in the order its item was taken, on the
// calling thread, as soon as it and every result before it are done. Only a bounded number of items
// are out at once, so memory does not grow with the number of items; with one job no thread starts
// and each item is made and handed on in turn on the calling thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace veldrix::app {

// next() gives the next item, or none when the source is done; make(item) makes its result on
// whichever thread; hand_on(result) takes the results in order, and stops the run by giving false
// (what is out is then finished and dropped, and next() is not called again). make must not throw:
// what can go wrong with one item is part of its result.
template <class Item, class Result>
void run_in_order(std::size_t jobs, const std::function<std::optional<Item>()>& next,
                  const std::function<Result(Item&)>& make,
                  const std::function<bool(Result&)>& hand_on) {
  if (jobs <= 1) {
    while (std::optional<Item> item = next()) {
      Result result = make(*item);
      if (!hand_on(result)) return;
    }
    return;
  }

  // Item n's result stands in slot n % slots until it is handed on; at most slots items are out.
  const std::size_t slots = jobs * 4;
  struct Slot {
    std::optional<Result> result;
  };
  std::vector<Slot> results(slots);
  std::deque<std::pair<std::size_t, Item>> waiting;  // taken, not yet started
  std::mutex lock;
  std::condition_variable work_ready;   // an item waits, or the run ends
  std::condition_variable result_done;  // a result is made
  bool ending = false;

  const auto work = [&] {
    std::unique_lock<std::mutex> held(lock);
    while (true) {
      work_ready.wait(held, [&] { return ending || !waiting.empty(); });
      if (waiting.empty()) return;  // ending, and nothing left to make
      std::pair<std::size_t, Item> taken = std::move(waiting.front());
      waiting.pop_front();
      held.unlock();
      Result made = make(taken.second);
      held.lock();
      results[taken.first % slots].result.emplace(std::move(made));
      result_done.notify_all();
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(jobs);
  for (std::size_t i = 0; i < jobs; ++i) workers.emplace_back(work);

  std::size_t taken = 0;   // items taken from the source
  std::size_t handed = 0;  // results handed on
  bool source_done = false;
  bool stopped = false;
  while (!stopped) {
    // The source is read on this thread, as far as there is room.
    while (!source_done && taken - handed < slots) {
      std::optional<Item> item = next();
      if (!item) {
        source_done = true;
        break;
      }
      {
        const std::lock_guard<std::mutex> held(lock);
        waiting.emplace_back(taken++, std::move(*item));
      }
      work_ready.notify_one();
    }
    if (handed == taken) break;
    std::optional<Result> result;
    {
      std::unique_lock<std::mutex> held(lock);
      std::optional<Result>& slot = results[handed % slots].result;
      result_done.wait(held, [&] { return slot.has_value(); });
      result = std::move(slot);
      slot.reset();
    }
    ++handed;
    stopped = !hand_on(*result);
  }
  {
    const std::lock_guard<std::mutex> held(lock);
    ending = true;
    if (stopped) waiting.clear();
  }
  work_ready.notify_all();
  for (std::thread& worker : workers) worker.join();
}

}  // namespace veldrix::app
