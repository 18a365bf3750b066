// The second form's one pool of worker threads: items taken from a source one at a time, each made
// into its result on a worker, and every result handed on in the order its item was taken, on the
// calling thread, as soon as it and every result before it are done. Only a bounded number of items
// are out at once, so memory does not grow with the number of items; with one job no thread starts
// and each item is made and handed on in turn on the calling thread.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/threads.hpp"

namespace veldrix::app {

// next() gives the next item, or none when the source is done; make(item) makes its result on
// whichever thread; hand_on(result) takes the results in order, and stops the run by giving false
// (what is out is then finished and dropped, and next() is not called again). make must not throw:
// what can go wrong with one item is part of its result.
template <class Item, class Result>
void run_in_order(std::size_t jobs, const std::function<std::optional<Item>()>& next,
                  const std::function<Result(Item&)>& make,
                  const std::function<bool(Result&)>& hand_on) {
  // Workers start only once there are two items: one alone is made here, as with one job.
  std::optional<Item> first = next();
  if (!first) return;
  std::optional<Item> second = jobs > 1 ? next() : std::nullopt;
  if (!second) {
    Result result = make(*first);
    if (!hand_on(result) || jobs > 1) return;
    while (std::optional<Item> item = next()) {
      result = make(*item);
      if (!hand_on(result)) return;
    }
    return;
  }

  // Item n's result stands in slot n % slots until it is handed on; at most slots items are out.
  const std::size_t slots = jobs * 4;
  std::vector<std::optional<Result>> results(slots);
  std::deque<std::pair<std::size_t, Item>> waiting;  // taken, not yet started
  platform::Lock lock;
  platform::Signal work_ready;   // an item waits, or the run ends
  platform::Signal result_done;  // a result is made
  bool ending = false;

  const auto work = [&] {
    lock.take();
    while (true) {
      while (!ending && waiting.empty()) work_ready.wait(lock);
      if (waiting.empty()) break;  // ending, and nothing left to make
      std::pair<std::size_t, Item> taken = std::move(waiting.front());
      waiting.pop_front();
      lock.release();
      Result made = make(taken.second);
      lock.take();
      results[taken.first % slots].emplace(std::move(made));
      result_done.tell_all();
    }
    lock.release();
  };

  std::size_t taken = 0;   // items taken from the source
  std::size_t handed = 0;  // results handed on
  waiting.emplace_back(taken++, std::move(*first));
  waiting.emplace_back(taken++, std::move(*second));
  std::vector<std::unique_ptr<platform::Thread>> workers;
  workers.reserve(jobs);
  for (std::size_t i = 0; i < jobs; ++i) {
    workers.push_back(std::make_unique<platform::Thread>(work));
    if (!workers.back()->started()) {
      workers.pop_back();
      break;
    }
  }
  // No thread to be had: this one does the work, one item at a time.
  if (workers.empty()) {
    for (auto& [number, item] : waiting) {
      Result result = make(item);
      if (!hand_on(result)) return;
    }
    while (std::optional<Item> item = next()) {
      Result result = make(*item);
      if (!hand_on(result)) return;
    }
    return;
  }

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
      lock.take();
      waiting.emplace_back(taken++, std::move(*item));
      lock.release();
      work_ready.tell_one();
    }
    if (handed == taken) break;
    lock.take();
    std::optional<Result>& slot = results[handed % slots];
    while (!slot) result_done.wait(lock);
    std::optional<Result> result = std::move(slot);
    slot.reset();
    lock.release();
    ++handed;
    stopped = !hand_on(*result);
  }
  lock.take();
  ending = true;
  if (stopped) waiting.clear();
  lock.release();
  work_ready.tell_all();
  workers.clear();  // each joined
}

}  // namespace veldrix::app
