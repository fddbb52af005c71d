// The queue of window messages that the user-interface thread fills and the
// VM thread drains: a ring of nine entries that drops what does not fit.
#pragma once

#include <cstdint>
#include <mutex>

namespace vantic {

// One window message. Only window, message, wParam and lParam are used.
struct QueuedMessage {
  uint32_t window = 0;  // the window's handle (see UiHost::windowId)
  int32_t message = 0;
  uint32_t wParam = 0;
  int32_t lParam = 0;
  uint32_t time = 0;
  int32_t pointX = 0;
  int32_t pointY = 0;
};

class EventQueue {
 public:
  static constexpr uint32_t kLastSlot = 8;
  static constexpr uint32_t kSlots = kLastSlot + 1;

  // Appends a copy; a full queue drops the message without a report.
  void put(const QueuedMessage& message);
  // Takes the oldest entry. On an empty queue `out.message` becomes -1 and
  // the result is false.
  bool take(QueuedMessage& out);
  // Empties the queue.
  void reset();
  uint32_t count() const;

 private:
  mutable std::mutex mutex_;
  QueuedMessage slots_[kSlots];
  uint32_t writeIndex_ = 0;
  uint32_t readIndex_ = 0;
  uint32_t count_ = 0;
};

}  // namespace vantic
