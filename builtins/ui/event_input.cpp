/*
 * Carries input from the user-interface thread to the VM thread. Delivery either hands a character
 * or a pen-up straight to the dedicated wait that is blocked on it, or queues the message, and it
 * then wakes any blocked fetch. The fetch takes the oldest queued message into lastFetched and
 * records its details in the shared atomic state. It then turns the message number into an event
 * code.
 */
#include "builtins/ui/event_input.h"

#include "builtins/ui/window_messages.h"

namespace vantic {
namespace {

uint16_t lowWord(uint32_t v) { return uint16_t(v & 0xFFFF); }
// The upper 16 bits, for example 2 from 0x00020064.
uint16_t highWord(uint32_t v) { return uint16_t(v >> 16); }

}  // namespace

void EventInput::wakeMessageWait() {
  // The signal is sent only while a fetch is blocked, so the event is not left set when nobody
  // waits.
  if (waits_.waitingForMessage()) waits_.signalMessage();
}

void EventInput::queueMessage(const QueuedMessage& message) {
  queue_.put(message);
  wakeMessageWait();
}

void EventInput::deliver(const QueuedMessage& message, int32_t focusId) {
  if (message.message == WM_CHAR) {
    // The focus identifier is recorded for every character, whether it is handed over or queued.
    state_.eventId = uint16_t(focusId);
    if (waits_.waitingForChar()) {
      // The key is stored before the signal, so the woken wait reads the new character.
      state_.key = lowWord(message.wParam);
      waits_.signalChar();
    } else {
      queue_.put(message);
    }
  } else if (message.message == WM_LBUTTONUP && waits_.waitingForPen()) {
    state_.penX = pointX(message.lParam);
    state_.penY = pointY(message.lParam);
    waits_.signalPen();
  } else {
    queue_.put(message);
  }
  // This runs on every path; after a hand-over the queue is unchanged, so a blocked fetch wakes,
  // finds it empty and waits again.
  wakeMessageWait();
}

int32_t EventInput::fetch(int32_t wait, EventWindows& windows) {
  if (wait == 1 && queue_.count() == 0) waits_.waitForQueuedMessage(queue_);
  // Takes into the shared lastFetched, so evt_get_details can read the fields afterwards.
  QueuedMessage& m = state_.lastFetched;
  if (!queue_.take(m)) {
    waits_.noteEmptyFetch();
    return EV_NONE;
  }
  waits_.noteArrival();
  // Set for every message; a WM_COMMAND overwrites it below.
  state_.sourceId = uint16_t(windows.windowId(m.window));
  auto storePen = [&] {
    state_.penX = pointX(m.lParam);
    state_.penY = pointY(m.lParam);
  };
  switch (m.message) {
    // An entry with message 0 was still taken and counted as an arrival, yet it reports no event.
    case 0: return EV_NONE;
    case WM_CHAR: state_.key = lowWord(m.wParam); return EV_CHAR;
    case WM_MOUSEMOVE: storePen(); return EV_PENMOVE;
    case HM_OUTOFMEMORY: windows.outOfMemoryNotice(); return EV_OUTOFMEMORY;
    case WM_LBUTTONDOWN: storePen(); return EV_PENDOWN;
    case kCloseRequestMessage: return EV_PENDOWN;
    case WM_LBUTTONUP: storePen(); return EV_PENUP;
    case WM_LBUTTONDBLCLK: return EV_PENDOUBLE;
    case WM_PAINT: return EV_PAINT;
    case WM_COMMAND:
      state_.eventId = lowWord(m.wParam);
      // For wParam 0x00020064 the event identifier is 100 and the notify code is 2.
      state_.notifyCode = highWord(m.wParam);
      state_.sourceId = lowWord(m.wParam);
      return EV_COMMAND;
    case WM_KEYDOWN: state_.key = lowWord(m.wParam); return EV_KEYDOWN;
    case WM_KEYUP: state_.key = lowWord(m.wParam); return EV_KEYUP;
    case WM_TIMER: state_.eventId = lowWord(m.wParam); return EV_TIMER;
    case kSerialEventMessage: return EV_SERIAL;
    // An unlisted message number is returned as the event code itself.
    default: return m.message;
  }
}

}  // namespace vantic
