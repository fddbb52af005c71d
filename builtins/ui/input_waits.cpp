/*
 * Implements the auto-reset event behind each input wait, and the bookkeeping around the waits: a
 * flag raised only while blocked, plus counters of requests and arrivals.
 */
#include "builtins/ui/input_waits.h"

#include <chrono>

#include "builtins/ui/event_queue.h"

namespace vantic {

void AutoResetEvent::set() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  // Notifies after the lock is released, so the woken waiter can take the mutex at once.
  changed_.notify_one();
}

void AutoResetEvent::reset() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
}

bool AutoResetEvent::wait(int32_t ms) {
  std::unique_lock lock(mutex_);
  if (ms < 0) {
    changed_.wait(lock, [this] { return signalled_; });
  } else if (!changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return signalled_; })) {
    return false;
  }
  // Consuming the signal resets the event for the next wait.
  signalled_ = false;
  return true;
}

bool InputWaits::waitOn(AutoResetEvent& event, std::atomic<bool>& flag, int32_t ms) {
  // The flag is raised and the request counted before blocking, so delivery can see the wait and
  // hand input to it.
  flag = true;
  ++requests_;
  bool signalled = event.wait(ms);
  flag = false;
  if (signalled) ++arrivals_;
  return signalled;
}

void InputWaits::waitForQueuedMessage(const EventQueue& queue) {
  waitingMessage_ = true;
  ++requests_;
  // A signal left over from an earlier wait only costs one more look.
  while (queue.count() == 0) message_.wait(-1);
  waitingMessage_ = false;
}

}  // namespace vantic
