/*
 * Wraps POSIX mutexes, condition variables and threads, each kept in a State on the heap. A Thread
 * starts its work on construction and waits for it on destruction.
 */
#include <pthread.h>
#include <sched.h>

#include "platform/threads.hpp"

namespace veldrix::platform {

void give_way() {
  sched_yield();
}

struct Lock::State {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
};

Lock::Lock() : state_(std::make_unique<State>()) {}
Lock::~Lock() {
  pthread_mutex_destroy(&state_->mutex);
}
void Lock::take() {
  pthread_mutex_lock(&state_->mutex);
}
void Lock::release() {
  pthread_mutex_unlock(&state_->mutex);
}

struct Signal::State {
  pthread_cond_t condition = PTHREAD_COND_INITIALIZER;
};

Signal::Signal() : state_(std::make_unique<State>()) {}
Signal::~Signal() {
  pthread_cond_destroy(&state_->condition);
}
void Signal::wait(Lock& held) {
  // The caller must hold the lock. It is released during the sleep and held again on return, and
  // since a wakeup can come without a signal, callers need to recheck their condition.
  pthread_cond_wait(&state_->condition, &held.state_->mutex);
}
void Signal::tell_one() {
  pthread_cond_signal(&state_->condition);
}
void Signal::tell_all() {
  pthread_cond_broadcast(&state_->condition);
}

struct Thread::State {
  std::function<void()> work;
  pthread_t thread{};
  bool started = false;
};

namespace {

void* run_work(void* state) {
  static_cast<std::function<void()>*>(state)->operator()();
  return nullptr;
}

}  // namespace

Thread::Thread(std::function<void()> work) : state_(std::make_unique<State>()) {
  state_->work = std::move(work);
  // The new thread gets a pointer into the State, so work has to be stored before this call.
  state_->started = pthread_create(&state_->thread, nullptr, run_work, &state_->work) == 0;
}

bool Thread::started() const {
  return state_->started;
}

Thread::~Thread() {
  // Joining first keeps the State alive until the work has returned.
  if (state_->started) pthread_join(state_->thread, nullptr);
}

}  // namespace veldrix::platform
