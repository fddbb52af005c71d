/*
 * Keeps a fixed ring of nine messages, guarded by one mutex so that both threads can use it. The
 * count tells a full ring from an empty one when the two indices are equal.
 */
#include "builtins/ui/event_queue.h"

namespace vantic {
namespace {

// Wraps from slot 8 back to slot 0.
uint32_t advance(uint32_t index) { return index == EventQueue::kLastSlot ? 0 : index + 1; }

}  // namespace

void EventQueue::put(const QueuedMessage& message) {
  std::lock_guard lock(mutex_);
  // Equal indices with a non-zero count mean all nine slots are taken, so the message is dropped.
  if (writeIndex_ == readIndex_ && count_ != 0) return;
  slots_[writeIndex_] = message;
  writeIndex_ = advance(writeIndex_);
  ++count_;
}

bool EventQueue::take(QueuedMessage& out) {
  std::lock_guard lock(mutex_);
  // Set before the check, so an empty queue leaves -1 in out.
  out.message = -1;
  if (count_ == 0) return false;
  out = slots_[readIndex_];
  readIndex_ = advance(readIndex_);
  --count_;
  return true;
}

void EventQueue::reset() {
  std::lock_guard lock(mutex_);
  writeIndex_ = readIndex_ = count_ = 0;
}

uint32_t EventQueue::count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

}  // namespace vantic
