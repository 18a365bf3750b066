/*
 * Puts a lock, a signal and a thread on the Win32 slim lock, condition variable and thread handle,
 * each kept in its class's State. A Signal sleeps on the same SRWLOCK that a Lock takes. A Thread
 * starts its work on construction and joins it on destruction.
 */
#include <windows.h>

#include "platform/threads.hpp"

namespace veldrix::platform {

void give_way() {
  SwitchToThread();
}

struct Lock::State {
  SRWLOCK lock = SRWLOCK_INIT;
};

Lock::Lock() : state_(std::make_unique<State>()) {}
Lock::~Lock() = default;
void Lock::take() {
  AcquireSRWLockExclusive(&state_->lock);
}
void Lock::release() {
  ReleaseSRWLockExclusive(&state_->lock);
}

struct Signal::State {
  CONDITION_VARIABLE condition = CONDITION_VARIABLE_INIT;
};

Signal::Signal() : state_(std::make_unique<State>()) {}
Signal::~Signal() = default;
void Signal::wait(Lock& held) {
  // The caller must hold the lock; it is released during the sleep and taken again before
  // returning. Wakeups can be spurious, so a caller has to retest its condition.
  SleepConditionVariableSRW(&state_->condition, &held.state_->lock, INFINITE, 0);
}
void Signal::tell_one() {
  WakeConditionVariable(&state_->condition);
}
void Signal::tell_all() {
  WakeAllConditionVariable(&state_->condition);
}

struct Thread::State {
  std::function<void()> work;
  HANDLE thread = nullptr;
};

namespace {

DWORD WINAPI run_work(LPVOID state) {
  static_cast<std::function<void()>*>(state)->operator()();
  return 0;
}

}  // namespace

Thread::Thread(std::function<void()> work) : state_(std::make_unique<State>()) {
  state_->work = std::move(work);
  // The new thread reads work through this pointer, so work is stored first and must stay put
  // until the destructor's wait ends.
  state_->thread = CreateThread(nullptr, 0, run_work, &state_->work, 0, nullptr);
}

bool Thread::started() const {
  return state_->thread != nullptr;
}

Thread::~Thread() {
  if (state_->thread == nullptr) return;
  WaitForSingleObject(state_->thread, INFINITE);
  CloseHandle(state_->thread);
}

}  // namespace veldrix::platform
