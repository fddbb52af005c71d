// Calls from a worker thread into the user-interface thread: what they carry
// each way, their order, a call Qt drops, and calls after close(). Run under
// the thread sanitizer these show that the hand-over is seen as ordered.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include "host/tests/test_support.h"
#include "host/ui_bridge.h"

namespace vantic {
namespace {

using testing::waitUntil;

class UiBridgeCalls : public ::testing::Test {
 protected:
  // Runs `work` on a thread of its own while this thread serves the bridge;
  // false when it did not end in time.
  bool onWorker(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      work();
      done = true;
    });
    bool ended = waitUntil([&] { return done.load(); }, 10000);
    if (!ended) bridge.close();  // frees a worker left waiting
    worker.join();
    return ended;
  }

  UiBridge bridge;
};

// Texts go in captured and come back as results, many times over, so that
// the worker reuses the stack the user-interface thread has just read.
TEST_F(UiBridgeCalls, ABlockingCallRunsOnTheUserInterfaceThreadAndReturnsItsResult) {
  QThread* uiThread = QThread::currentThread();
  std::vector<std::u16string> results;
  bool allOnUiThread = true;
  ASSERT_TRUE(onWorker([&] {
    for (int i = 0; i < 200; ++i) {
      std::u16string line = u"line " + std::u16string(size_t(i % 7), u'x');
      results.push_back(bridge.call([&] {
        allOnUiThread = allOnUiThread && QThread::currentThread() == uiThread;
        return line + u"\r\n";
      }));
    }
  }));
  ASSERT_EQ(results.size(), 200u);
  EXPECT_TRUE(allOnUiThread);
  EXPECT_EQ(results[0], u"line \r\n");
  EXPECT_EQ(results[199], u"line " + std::u16string(199 % 7, u'x') + u"\r\n");
}

TEST_F(UiBridgeCalls, PostedCallsArriveInOrderWithWhatTheyCarry) {
  std::vector<std::u16string> seen;
  ASSERT_TRUE(onWorker([&] {
    for (int i = 0; i < 100; ++i) bridge.post([&seen, text = std::u16string(size_t(i + 1), u'a')] { seen.push_back(text); });
    // A blocking call queued after the posts runs after them.
    bridge.call([] {});
  }));
  ASSERT_EQ(seen.size(), 100u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].size(), i + 1) << i;
}

// Qt deletes a queued call it does not deliver (its receiver goes, or a
// filter takes the event); the caller must not wait for ever.
TEST_F(UiBridgeCalls, ACallThatIsDroppedUnrunEndsTheWaitWithTheDefaultResult) {
  struct DropCalls : QObject {
    int dropped = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() != QEvent::MetaCall) return false;
      ++dropped;
      return true;
    }
  } filter;
  bridge.installEventFilter(&filter);
  bool ran = false;
  int result = -1;
  ASSERT_TRUE(onWorker([&] { result = bridge.call([&] { ran = true; return 7; }); }));
  EXPECT_EQ(filter.dropped, 1);
  EXPECT_FALSE(ran);
  EXPECT_EQ(result, 0);
}

TEST_F(UiBridgeCalls, AfterCloseCallsReturnTheirDefaultWithoutRunning) {
  bridge.close();
  bool ran = false;
  int result = -1;
  ASSERT_TRUE(onWorker([&] { result = bridge.call([&] { ran = true; return 7; }); }));
  EXPECT_FALSE(ran);
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace vantic
