// The event queue, the delivery rules, the fetch and the waits, with real
// threads standing in for the user-interface and VM threads.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <thread>

#include "builtins/ui/event_input.h"
#include "builtins/ui/window_messages.h"

namespace vantic {
namespace {

using namespace std::chrono_literals;

// Windows known by handle, as the host's window table would know them.
class WindowIds : public EventWindows {
 public:
  // An unknown handle maps to 0, just as the fetch expects for a window that is gone.
  int32_t windowId(uint32_t window) override {
    auto it = ids.find(window);
    return it == ids.end() ? 0 : it->second;
  }
  void outOfMemoryNotice() override { ++notices; }
  // Handle 100 has identifier 1 and handle 200 has identifier 77.
  std::map<uint32_t, int32_t> ids{{100, 1}, {200, 77}};
  int notices = 0;
};

// The default window is handle 100, so a fetched message reports source identifier 1.
QueuedMessage message(int32_t number, uint32_t wParam = 0, int32_t lParam = 0, uint32_t window = 100) {
  QueuedMessage m;
  m.window = window;
  m.message = number;
  m.wParam = wParam;
  m.lParam = lParam;
  return m;
}

class EventInputTest : public ::testing::Test {
 protected:
  EventInput input;
  WindowIds windows;
};

TEST_F(EventInputTest, QueueKeepsNineInOrderAndDropsTheTenth) {
  // Ten puts into nine slots: the tenth is dropped silently.
  for (int i = 1; i <= 10; ++i) input.queue().put(message(1000 + i));
  EXPECT_EQ(input.queue().count(), 9u);
  QueuedMessage out;
  for (int i = 1; i <= 9; ++i) {
    ASSERT_TRUE(input.queue().take(out));
    EXPECT_EQ(out.message, 1000 + i);
  }
  EXPECT_FALSE(input.queue().take(out));
  // A failed take still overwrites the message number with -1.
  EXPECT_EQ(out.message, -1);
  // The ring wraps: after draining, nine more fit again.
  for (int i = 0; i < 9; ++i) input.queue().put(message(5));
  EXPECT_EQ(input.queue().count(), 9u);
  input.queue().reset();
  EXPECT_EQ(input.queue().count(), 0u);
}

TEST_F(EventInputTest, ThreeKeystrokesFillTheQueue) {
  // Four rounds of three messages make twelve. With no wait active, characters are queued too, so
  // only the first nine are kept.
  for (int i = 0; i < 4; ++i) {
    input.deliver(message(WM_KEYDOWN, 'A'), 1);
    input.deliver(message(WM_CHAR, 'a'), 1);
    input.deliver(message(WM_KEYUP, 'A'), 1);
  }
  EXPECT_EQ(input.queue().count(), 9u);
}

struct FetchCase {
  int32_t message;
  uint32_t wParam;
  int32_t lParam;
  int32_t code;
};

TEST_F(EventInputTest, FetchMapsEveryMessageToItsCode) {
  const FetchCase cases[] = {
      {0, 0, 0, EV_NONE},
      {WM_CHAR, 'x', 0, EV_CHAR},
      {WM_MOUSEMOVE, 1, packPoint(3, 4), EV_PENMOVE},
      {HM_OUTOFMEMORY, 0, 0, EV_OUTOFMEMORY},
      {WM_LBUTTONDOWN, 1, packPoint(-5, 6), EV_PENDOWN},
      {kCloseRequestMessage, 0, 0, EV_PENDOWN},
      {WM_LBUTTONUP, 0, packPoint(7, 8), EV_PENUP},
      {WM_LBUTTONDBLCLK, 0, 0, EV_PENDOUBLE},
      {WM_PAINT, 0, 0, EV_PAINT},
      {WM_COMMAND, 0x00020064, 0, EV_COMMAND},
      {WM_KEYDOWN, 0x25, 0, EV_KEYDOWN},
      {WM_KEYUP, 0x25, 0, EV_KEYUP},
      {WM_TIMER, 7, 0, EV_TIMER},
      {kSerialEventMessage, 1, 2, EV_SERIAL},
      {7, 0, 0, 7},
      {5000, 0, 0, 5000},
  };
  for (const FetchCase& c : cases) {
    // One put and one fetch per case keep the queue from filling up.
    input.queue().put(message(c.message, c.wParam, c.lParam));
    EXPECT_EQ(input.fetch(0, windows), c.code) << "message " << c.message;
  }
  // Only the HM_OUTOFMEMORY case raises the notice.
  EXPECT_EQ(windows.notices, 1);
}

TEST_F(EventInputTest, FetchStoresTheDetailsOfEachKind) {
  EventState& s = input.state();
  input.queue().put(message(WM_LBUTTONDOWN, 1, packPoint(-5, 300), 200));
  input.fetch(0, windows);
  EXPECT_EQ(s.penX, -5);
  EXPECT_EQ(s.penY, 300);
  EXPECT_EQ(s.sourceId, 77);
  EXPECT_EQ(s.lastFetched.message, WM_LBUTTONDOWN);

  // The low word 5000 becomes the event and source identifiers; the high word 3 becomes the notify
  // code.
  input.queue().put(message(WM_COMMAND, (3u << 16) | 5000u, 0));
  input.fetch(0, windows);
  EXPECT_EQ(s.eventId, 5000);
  EXPECT_EQ(s.notifyCode, 3);
  EXPECT_EQ(s.sourceId, 5000);  // a command names its command, not its window

  input.queue().put(message(WM_TIMER, 7));
  input.fetch(0, windows);
  EXPECT_EQ(s.eventId, 7);
  // The timer came from handle 100, so its source identifier is 1.
  EXPECT_EQ(s.sourceId, 1);

  // The close request leaves the pen position alone.
  input.queue().put(message(kCloseRequestMessage));
  input.fetch(0, windows);
  EXPECT_EQ(s.penX, -5);

  // A window that is gone has identifier 0.
  input.queue().put(message(WM_KEYDOWN, 0x41, 0, 999));
  input.fetch(0, windows);
  EXPECT_EQ(s.key, 0x41);
  EXPECT_EQ(s.sourceId, 0);
}

TEST_F(EventInputTest, FetchWithoutWaitingReturnsAtOnce) {
  // Only a wait of exactly 1 blocks. Each of these three fetches finds the queue empty and counts
  // one request.
  for (int32_t wait : {0, 2, -1}) EXPECT_EQ(input.fetch(wait, windows), EV_NONE);
  EXPECT_EQ(input.waits().inputRequests(), 3u);
}

TEST_F(EventInputTest, FetchWithWaitBlocksUntilAMessageIsQueued) {
  auto fetched = std::async(std::launch::async, [&] { return input.fetch(1, windows); });
  // Still blocked after 50 ms, since nothing has been queued yet.
  EXPECT_EQ(fetched.wait_for(50ms), std::future_status::timeout);
  while (!input.waits().waitingForMessage()) std::this_thread::sleep_for(1ms);
  input.queueMessage(message(WM_TIMER, 3));
  EXPECT_EQ(fetched.get(), EV_TIMER);
  EXPECT_FALSE(input.waits().waitingForMessage());
}

// A message queued at any moment around the start of the wait must end it.
TEST_F(EventInputTest, NoMessageIsMissedWhileTheWaitBegins) {
  for (int round = 0; round < 300; ++round) {
    std::thread ui([&] {
      // Odd rounds yield first, to shift when the message lands relative to the start of the wait.
      if (round % 2) std::this_thread::yield();
      input.queueMessage(message(WM_KEYDOWN, uint32_t(round)));
    });
    EXPECT_EQ(input.fetch(1, windows), EV_KEYDOWN);
    // The key is the low word of the round number.
    EXPECT_EQ(input.state().key, uint16_t(round));
    ui.join();
  }
}

TEST_F(EventInputTest, CharacterGoesToTheCharacterWaitOnlyWhileItWaits) {
  // No character wait is active, so the character is queued, and the focus identifier 12 becomes
  // the event identifier.
  input.deliver(message(WM_CHAR, 'q'), 12);
  EXPECT_EQ(input.queue().count(), 1u);
  EXPECT_EQ(input.fetch(0, windows), EV_CHAR);
  EXPECT_EQ(input.state().key, 'q');
  EXPECT_EQ(input.state().eventId, 12);

  auto waited = std::async(std::launch::async, [&] { return input.waits().waitForChar(-1); });
  while (!input.waits().waitingForChar()) std::this_thread::sleep_for(1ms);
  input.deliver(message(WM_CHAR, 'z'), 1);
  EXPECT_TRUE(waited.get());
  EXPECT_EQ(input.state().key, 'z');
  // The handed-over character never entered the queue.
  EXPECT_EQ(input.queue().count(), 0u);
}

TEST_F(EventInputTest, PenUpGoesToThePenWaitOnlyWhileItWaits) {
  auto waited = std::async(std::launch::async, [&] { return input.waits().waitForPen(-1); });
  while (!input.waits().waitingForPen()) std::this_thread::sleep_for(1ms);
  // A pen-down is queued even while the pen wait is blocked; only a pen-up is handed over.
  input.deliver(message(WM_LBUTTONDOWN, 1, packPoint(10, 20)), 1);
  input.deliver(message(WM_LBUTTONUP, 0, packPoint(11, 22)), 1);
  EXPECT_TRUE(waited.get());
  EXPECT_EQ(input.state().penX, 11);
  EXPECT_EQ(input.state().penY, 22);
  EXPECT_EQ(input.queue().count(), 1u);  // only the pen-down

  // The wait has ended and its flag is lowered, so this pen-up is queued.
  input.deliver(message(WM_LBUTTONUP, 0, packPoint(1, 2)), 1);
  EXPECT_EQ(input.queue().count(), 2u);
}

TEST_F(EventInputTest, DedicatedWaitsTimeOut) {
  EXPECT_FALSE(input.waits().waitForPen(10));
  // A time-out of 0 returns false at once when no signal is pending.
  EXPECT_FALSE(input.waits().waitForChar(0));
  // The flag is lowered again after a time-out.
  EXPECT_FALSE(input.waits().waitingForPen());
}

}  // namespace
}  // namespace vantic
