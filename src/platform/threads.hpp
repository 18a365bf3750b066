// The threads of the second form's pool, its lock and its signal: the system's own, so that a run
// that starts no thread pays nothing for them (the C++ library's threads set up their error
// categories at start-up, whether a thread starts or not).
#pragma once

#include <functional>
#include <memory>

namespace veldrix::platform {

// A lock held by one thread at a time.
class Lock {
 public:
  Lock();
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  void take();
  void release();

 private:
  friend class Signal;
  struct State;
  std::unique_ptr<State> state_;
};

// Threads waiting, with a lock held, until another tells them something changed.
class Signal {
 public:
  Signal();
  ~Signal();
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // Releases the lock while waiting and takes it again before it returns; it may return without
  // a word, so the waiter checks what it waits for.
  void wait(Lock& held);
  void tell_one();
  void tell_all();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A moment's pause in a loop that waits for another thread's word without sleeping: the
// processor's hint that this is such a loop, where it has one.
inline void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Lets another thread that is ready to run have this one's processor, if any waits for one.
void give_way();

// A thread running work, joined when it is destroyed; started() is false when the system could
// make no thread, and the work is then not done.
class Thread {
 public:
  explicit Thread(std::function<void()> work);
  bool started() const;
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace veldrix::platform
