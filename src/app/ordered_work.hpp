// The second form's one pool of worker threads: items added one at a time, each made into its
// result on a worker, and every result handed on in the order its item was added, on the adding
// thread, as soon as it and every result before it are done. Only a bounded number of items are
// out at once (add waits, handing results on, until there is room), so memory does not grow with
// the number of items. With one job, or a single item, no thread starts: the item is made and
// handed on in turn on the calling thread.
//
// An item costs some microseconds, and waking a sleeping thread costs as much, on the thread that
// wakes it; the adding thread, which walks, opens and writes for every item, must not pay that.
// So items and results pass through a ring of slots by counters alone: the adder publishes item
// n in slot n % slots, a worker claims the next by its counter and marks the slot's result made,
// and the adder takes results in order. The adder is one of the jobs: while it waits for a result
// it makes the items after it. Nobody sleeps while work is near: a worker out of items, and the
// adder waiting for a result, look again for a while (some hundreds of microseconds) before they
// sleep, and the other side wakes a sleeper only when there is one.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/threads.hpp"

namespace veldrix::app {

// make(item, result) makes the item's result on whichever thread and must not throw (what can go
// wrong with an item is part of its result): result holds what an earlier one left, its memory
// to be used again, and make sets all of it. hand_on(result) takes the results in order, and stops
// the run by giving false: what is out is then finished and dropped, and add gives false.
template <class Item, class Result>
class OrderedWork {
 public:
  // The most items out at once, for each job.
  static constexpr std::size_t out_per_job = 32;

  // At most most_out items are out at once, however many the jobs.
  OrderedWork(std::size_t jobs, std::function<void(Item&, Result&)> make,
              std::function<bool(Result&)> hand_on,
              std::size_t most_out = std::numeric_limits<std::size_t>::max())
      : jobs_(jobs),
        slots_(std::max<std::size_t>(1, std::min(jobs * out_per_job, most_out))),
        make_(std::move(make)),
        hand_on_(std::move(hand_on)) {}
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
      Item first = std::move(*held_);
      held_.reset();
      if (!start()) {  // no thread to be had: this one does the work
        jobs_ = 1;
        return make_and_hand_on(first) && make_and_hand_on(item);
      }
      publish(std::move(first));
    }
    // Results made are handed on as they come; a full ring waits for the oldest.
    while (!stopped_ && (added() - handed_ >= slots_ || made(handed_))) hand_on_next();
    if (stopped_) return false;
    publish(std::move(item));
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
    while (!stopped_ && handed_ < added()) hand_on_next();
    ending_.store(true, std::memory_order_seq_cst);
    lock_.take();
    work_ready_.tell_all();
    lock_.release();
    workers_.clear();  // each joined
  }

 private:
  // How often a thread looks again for what it waits for before it sleeps.
  static constexpr int looks_before_sleep = 10000;
  static constexpr int looks_between_give_way = 64;
  static constexpr std::size_t no_one = static_cast<std::size_t>(-1);

  bool make_and_hand_on(Item& item) {
    make_(item, serial_result_);
    stopped_ = stopped_ || !hand_on_(serial_result_);
    return !stopped_;
  }

  // Starts the workers, one fewer than the jobs: the adding thread is the last, making items
  // while it waits for a result. False when the system gives none.
  bool start() {
    items_.resize(slots_);
    results_.resize(slots_);
    made_ = std::make_unique<std::atomic<bool>[]>(slots_);
    for (std::size_t i = 0; i + 1 < jobs_; ++i) {
      workers_.push_back(std::make_unique<platform::Thread>([this] { work(); }));
      if (!workers_.back()->started()) {
        workers_.pop_back();
        break;
      }
    }
    return !workers_.empty();
  }

  // Between two looks: a pause, and now and then the processor given to a thread that waits
  // for one (there may be more threads than processors, and the one looking must not keep from
  // running the one it waits for).
  static void look_away(int look) {
    if (look % looks_between_give_way == looks_between_give_way - 1) {
      platform::give_way();
    } else {
      platform::pause_briefly();
    }
  }

  // Items added, all published: only the adding thread adds, so it reads them as it left them.
  std::size_t added() const { return published_.load(std::memory_order_relaxed); }

  // Wakes one thread waiting on signal.
  void wake_one(platform::Signal& signal) {
    lock_.take();
    signal.tell_one();
    lock_.release();
  }

  bool made(std::size_t index) const {
    return made_[index % slots_].load(std::memory_order_acquire);
  }

  // The next item into its slot, for the next worker to claim.
  void publish(Item item) {
    const std::size_t index = added();
    items_[index % slots_].emplace(std::move(item));
    published_.store(index + 1, std::memory_order_seq_cst);
    // This thread wakes a worker only when every one sleeps: a worker woken, or one that claims
    // an item and finds more waiting, wakes the next (claim), and none is ever left behind, since
    // this thread makes what is unclaimed while it waits for a result.
    if (sleeping_.load(std::memory_order_seq_cst) == workers_.size()) wake_one(work_ready_);
  }

  // The next item published and not yet claimed, claimed; none when there is none.
  std::optional<std::size_t> claim_published() {
    std::size_t next = claimed_.load(std::memory_order_relaxed);
    while (next < published_.load(std::memory_order_acquire)) {
      if (claimed_.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel)) return next;
    }
    return std::nullopt;
  }

  // The next item's index, claimed, waiting for one; none when the run ends first. A worker that
  // claims one and finds more waiting, with none looking, wakes one that sleeps.
  std::optional<std::size_t> claim() {
    while (true) {
      looking_.fetch_add(1, std::memory_order_seq_cst);
      std::optional<std::size_t> index;
      for (int look = 0; look < looks_before_sleep; ++look) {
        if (ending_.load(std::memory_order_acquire) || (index = claim_published())) break;
        look_away(look);
      }
      const std::size_t others_looking = looking_.fetch_sub(1, std::memory_order_seq_cst) - 1;
      if (index && others_looking == 0 && sleeping_.load(std::memory_order_seq_cst) > 0 &&
          claimed_.load(std::memory_order_seq_cst) < published_.load(std::memory_order_seq_cst)) {
        wake_one(work_ready_);
      }
      if (index || ending_.load(std::memory_order_acquire)) return index;
      lock_.take();
      sleeping_.fetch_add(1, std::memory_order_seq_cst);
      while (!ending_.load(std::memory_order_seq_cst) &&
             claimed_.load(std::memory_order_seq_cst) >=
                 published_.load(std::memory_order_seq_cst)) {
        work_ready_.wait(lock_);
      }
      sleeping_.fetch_sub(1, std::memory_order_seq_cst);
      lock_.release();
    }
  }

  // Makes the item claimed into its result, in its slot.
  void make_claimed(std::size_t index) {
    // The item stays in its slot: the adding thread, which made it, lets it go, so that its
    // memory goes back where it came from.
    const std::size_t slot = index % slots_;
    make_(*items_[slot], results_[slot]);
    made_[slot].store(true, std::memory_order_seq_cst);
    if (awaited_.load(std::memory_order_seq_cst) == index) wake_one(result_made_);
  }

  void work() {
    while (const std::optional<std::size_t> index = claim()) make_claimed(*index);
  }

  void hand_on_next() {
    // While the result waited for is being made, this thread makes the items after it.
    while (!made(handed_)) {
      const std::optional<std::size_t> index = claim_published();
      if (!index) break;
      make_claimed(*index);
    }
    for (int look = 0; look < looks_before_sleep && !made(handed_); ++look) look_away(look);
    if (!made(handed_)) {
      lock_.take();
      awaited_.store(handed_, std::memory_order_seq_cst);
      while (!made_[handed_ % slots_].load(std::memory_order_seq_cst)) result_made_.wait(lock_);
      awaited_.store(no_one, std::memory_order_relaxed);
      lock_.release();
    }
    const std::size_t slot = handed_ % slots_;
    items_[slot].reset();
    made_[slot].store(false, std::memory_order_relaxed);
    ++handed_;
    stopped_ = stopped_ || !hand_on_(results_[slot]);
  }

  std::size_t jobs_;
  std::size_t slots_;  // item n and then its result stand in slot n % slots_ until handed on
  std::function<void(Item&, Result&)> make_;
  std::function<bool(Result&)> hand_on_;
  std::optional<Item> held_;  // the first item, before a second starts the workers
  std::vector<std::optional<Item>> items_;
  // Each slot's result is made again in place, in the memory the last one left.
  std::vector<Result> results_;
  Result serial_result_;                       // the one result of a run without workers
  std::unique_ptr<std::atomic<bool>[]> made_;  // whether slot n's result stands there
  std::vector<std::unique_ptr<platform::Thread>> workers_;
  platform::Lock lock_;                       // held only to sleep and to wake
  platform::Signal work_ready_;               // an item is published, or the run ends
  platform::Signal result_made_;              // the result awaited is made
  std::atomic<std::size_t> published_{0};     // items added, which a worker may claim
  std::atomic<std::size_t> claimed_{0};       // items claimed by workers
  std::atomic<std::size_t> sleeping_{0};      // workers asleep on work_ready_
  std::atomic<std::size_t> looking_{0};       // workers looking for an item before they sleep
  std::atomic<std::size_t> awaited_{no_one};  // the result the adder sleeps on
  std::atomic<bool> ending_{false};
  std::size_t handed_ = 0;  // results handed on
  bool stopped_ = false;
};

}  // namespace veldrix::app
