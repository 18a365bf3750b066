// The second form's one pool of worker threads: items added one at a time, each made into its
// result on a worker, and every result handed on in the order its item was added, on the adding
// thread, as soon as it and every result before it are done. Only a bounded number of items are
// out at once (add waits, handing results on, until there is room), so memory does not grow with
// the number of items. With one job, or a single item, no thread starts: the item is made and
// handed on in turn on the calling thread.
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

// make(item) makes its result on whichever thread and must not throw (what can go wrong with an
// item is part of its result); hand_on(result) takes the results in order, and stops the run by
// giving false: what is out is then finished and dropped, and add gives false.
template <class Item, class Result>
class OrderedWork {
 public:
  OrderedWork(std::size_t jobs, std::function<Result(Item&)> make,
              std::function<bool(Result&)> hand_on)
      : jobs_(jobs), slots_(jobs * 4), make_(std::move(make)), hand_on_(std::move(hand_on)) {}
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;
  ~OrderedWork() { finish(); }

  // Gives false once the run was stopped.
  bool add(Item item) {
    if (stopped_) return false;
    if (jobs_ <= 1 || (workers_.empty() && !held_)) {
      if (jobs_ <= 1) return make_and_hand_on(item);
      // The first item waits for a second before any thread starts.
      held_.emplace(std::move(item));
      return true;
    }
    if (workers_.empty()) {
      start();
      if (workers_.empty()) {  // no thread to be had: this one does the work
        jobs_ = 1;
        Item first = std::move(*held_);
        held_.reset();
        return make_and_hand_on(first) && make_and_hand_on(item);
      }
    }
    while (!stopped_ && taken_ - handed_ >= slots_) hand_on_next();
    if (stopped_) return false;
    lock_.take();
    waiting_.emplace_back(taken_++, std::move(item));
    lock_.release();
    work_ready_.tell_one();
    return true;
  }

  // Hands on every result still out, and ends the workers.
  void finish() {
    if (held_) {
      Item item = std::move(*held_);
      held_.reset();
      make_and_hand_on(item);
    }
    if (workers_.empty()) return;
    while (!stopped_ && handed_ < taken_) hand_on_next();
    lock_.take();
    ending_ = true;
    waiting_.clear();
    lock_.release();
    work_ready_.tell_all();
    workers_.clear();  // each joined
  }

 private:
  bool make_and_hand_on(Item& item) {
    Result result = make_(item);
    stopped_ = stopped_ || !hand_on_(result);
    return !stopped_;
  }

  void start() {
    results_.resize(slots_);
    waiting_.emplace_back(taken_++, std::move(*held_));
    held_.reset();
    for (std::size_t i = 0; i < jobs_; ++i) {
      workers_.push_back(std::make_unique<platform::Thread>([this] { work(); }));
      if (!workers_.back()->started()) {
        workers_.pop_back();
        break;
      }
    }
    if (workers_.empty()) {
      held_.emplace(std::move(waiting_.front().second));
      waiting_.clear();
      taken_ = 0;
    }
  }

  void work() {
    lock_.take();
    while (true) {
      while (!ending_ && waiting_.empty()) work_ready_.wait(lock_);
      if (waiting_.empty()) break;  // ending, and nothing left to make
      std::pair<std::size_t, Item> taken = std::move(waiting_.front());
      waiting_.pop_front();
      lock_.release();
      Result made = make_(taken.second);
      lock_.take();
      results_[taken.first % slots_].emplace(std::move(made));
      result_done_.tell_all();
    }
    lock_.release();
  }

  void hand_on_next() {
    lock_.take();
    std::optional<Result>& slot = results_[handed_ % slots_];
    while (!slot) result_done_.wait(lock_);
    std::optional<Result> result = std::move(slot);
    slot.reset();
    lock_.release();
    ++handed_;
    stopped_ = stopped_ || !hand_on_(*result);
  }

  std::size_t jobs_;
  std::size_t slots_;  // item n's result stands in slot n % slots_ until it is handed on
  std::function<Result(Item&)> make_;
  std::function<bool(Result&)> hand_on_;
  std::optional<Item> held_;  // the first item, before a second starts the workers
  std::vector<std::optional<Result>> results_;
  std::deque<std::pair<std::size_t, Item>> waiting_;  // taken, not yet started
  std::vector<std::unique_ptr<platform::Thread>> workers_;
  platform::Lock lock_;
  platform::Signal work_ready_;   // an item waits, or the run ends
  platform::Signal result_done_;  // a result is made
  std::size_t taken_ = 0;         // items added
  std::size_t handed_ = 0;        // results handed on
  bool ending_ = false;
  bool stopped_ = false;
};

}  // namespace veldrix::app
