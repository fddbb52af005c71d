// Input from the user-interface thread to the applet: the queue, the details
// of the last event, the waits, the delivery rules (user-interface thread)
// and the fetch that turns a queued message into an event code (VM thread).
#pragma once

#include <atomic>
#include <cstdint>

#include "builtins/ui/event_queue.h"
#include "builtins/ui/input_waits.h"

namespace vantic {

// Details of the last event. Written by the delivery and the fetch, read
// (and some cleared) by the event built-ins.
struct EventState {
  std::atomic<int32_t> penX{0}, penY{0};
  std::atomic<uint16_t> eventId{0};
  std::atomic<uint16_t> sourceId{0};
  std::atomic<uint16_t> notifyCode{0};
  std::atomic<uint16_t> key{0};
  QueuedMessage lastFetched;  // VM thread only
};

// What the fetch needs from the windows.
class EventWindows {
 public:
  virtual ~EventWindows() = default;
  // The identifier of the window with this handle; 0 when there is none.
  virtual int32_t windowId(uint32_t window) = 0;
  // The platform's out-of-memory notice, owned by the main window.
  virtual void outOfMemoryNotice() = 0;
};

class EventInput {
 public:
  EventQueue& queue() { return queue_; }
  EventState& state() { return state_; }
  InputWaits& waits() { return waits_; }

  // User-interface thread. Puts the message and wakes a waiting fetch.
  void queueMessage(const QueuedMessage& message);
  // Delivery of input: a character or a pen-up goes straight to the
  // dedicated wait when the VM thread is in it, everything else is queued.
  // `focusId` is the identifier of the window that has the keyboard focus
  // (used for characters).
  void deliver(const QueuedMessage& message, int32_t focusId);

  // VM thread. Waits only when `wait` is exactly 1 and the queue is empty.
  int32_t fetch(int32_t wait, EventWindows& windows);

 private:
  void wakeMessageWait();

  EventQueue queue_;
  EventState state_;
  InputWaits waits_;
};

}  // namespace vantic
