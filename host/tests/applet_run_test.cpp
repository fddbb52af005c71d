// Applets running on a real VM thread inside the runtime: events, waits,
// timers, dialogs and the two-step close, driven by synthesized Qt input.
#include <gtest/gtest.h>

#include <QTest>

#include "builtins/catalog/catalog.h"
#include "builtins/ui/ui_builtins.h"
#include "builtins/ui/window_messages.h"
#include "host/applet_probe.h"
#include "host/dialogs.h"
#include "host/main_window.h"
#include "host/runtime.h"
#include "host/tests/test_support.h"
#include "host/vm_thread.h"

namespace vantic {
namespace {

using testing::TempRoot;
using testing::waitForCode;
using testing::waitUntil;
using testing::writeLine;
using testing::writeTopLine;

// The exit handler row, bound here when the system family does not bind it.
void setExitHandler(Machine& m, Value&, int, Value* args) { m.exitHandler = args[0].asInt(); }

// Each test writes its hand-built applet to test.app under a temporary device root, starts a
// Runtime on it, and then watches the VM thread, the console text, the event waits and the log
// that the scripted dialogs write what they show into.
class AppletRun : public ::testing::Test {
 protected:
  ~AppletRun() override {
    if (runtime && runtime->vmThread()) {
      // Free a program left in a dedicated wait so the thread can end.
      runtime->machine().halt = true;
      // Up to 50 rounds of 10 ms; each round signals both the pen and the character wait and lets
      // queued events run, and the loop stops once the thread has ended.
      for (int i = 0; i < 50 && runtime->vmThread()->isRunning(); ++i) {
        runtime->host().events.waits().signalPen();
        runtime->host().events.waits().signalChar();
        QTest::qWait(10);
      }
    }
    // The runtime, which owns the dialogs that write to the log, is destroyed before the log is
    // closed.
    runtime.reset();
    std::fclose(log);
  }

  // With shellMode off the runtime runs the applet at appletPath directly; answers is the
  // comma-separated list the dialogs hand out in turn, and no input-script steps are given.
  void start(const AppletAssembly& a, std::string answers = {}) {
    writeAppletFile(a.image(), root.file("test.app"));
    StartupOptions options;
    options.shellMode = false;
    options.appletPath = root.file("test.app");
    options.deviceRoot = root.str();
    auto dialogs = std::make_unique<AnsweredDialogs>(parseAnswerList(answers.c_str()), log);
    runtime = std::make_unique<Runtime>(options, std::vector<ScriptStep>{}, files, options.appletPath,
                                        readAppletBytes(options.appletPath), std::move(dialogs));
    // Bound after the runtime is built and before it starts, so the applet's sys_set_exit_handler
    // call reaches setExitHandler, which stores the handler's instruction number in the machine.
    const catalog::Row* row = catalog::findByName("sys_set_exit_handler");
    runtime->machine().builtins().bind(row->index, setExitHandler, 1);
    ASSERT_TRUE(runtime->start());
  }
  bool ended() { return waitUntil([this] { return runtime->vmThread()->programEnded(); }); }
  bool waitingForMessage() { return waitUntil([this] { return runtime->host().events.waits().waitingForMessage(); }); }
  std::string console() { return runtime->window()->console()->toPlainText().toStdString(); }
  std::string logText() {
    std::fflush(log);
    std::rewind(log);
    // Reads at most 8192 bytes of what has been logged so far, trimmed to the count fread gives
    // back.
    std::string text(8192, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), log));
    return text;
  }
  QWidget* screen() { return runtime->window()->screen(); }
  // Slots are numbered from 1: slot(1) reads values[0].
  int32_t slot(int n) { return runtime->machine().state<SlotTable>().values[n - 1]; }

  TempRoot root{"run"};
  DeviceFiles files{root.str()};
  std::FILE* log = std::tmpfile();
  std::unique_ptr<Runtime> runtime;
};

TEST_F(AppletRun, ConsoleOutputAtTheCaret) {
  AppletAssembly a;
  a.text(u"a");
  a.callDrop("con_write", 1);
  a.text(u"b");
  a.callDrop("con_write_line", 1);
  a.callDrop("con_show", 0);
  a.callDrop("con_show2", 0);  // already visible: no toggle
  a.op(Halt);
  start(a);
  ASSERT_TRUE(ended());
  EXPECT_TRUE(runtime->vmThread()->succeeded());
  EXPECT_EQ(console(), "ab\n");
  EXPECT_TRUE(runtime->app().consoleVisible);
  EXPECT_FALSE(runtime->window()->cleanedUp());  // the window stays after the program ends
}

TEST_F(AppletRun, TapReachesAWaitingFetch) {
  AppletAssembly a;
  waitForCode(a, EV_PENUP);
  a.call("evt_pen_x", 0);
  writeTopLine(a);
  a.call("evt_pen_y", 0);
  writeTopLine(a);
  a.op(Halt);
  start(a);
  // The click is sent only while the program waits for a message, so it answers that waiting
  // fetch; the console then shows the click point 30, 40 unchanged.
  ASSERT_TRUE(waitingForMessage());
  QTest::mouseClick(screen(), Qt::LeftButton, {}, QPoint(30, 40));
  ASSERT_TRUE(ended());
  EXPECT_EQ(console(), "30\n40\n");
}

TEST_F(AppletRun, DedicatedPenAndCharacterWaits) {
  AppletAssembly a;
  a.callDrop("evt_wait_pen", 0);
  a.call("evt_pen_x", 0);
  writeTopLine(a);
  a.call("evt_wait_char", 0);
  writeTopLine(a);
  a.op(Halt);
  start(a);
  // Each input is sent only once the matching dedicated wait has been entered; the key Q arrives
  // as the character q.
  ASSERT_TRUE(waitUntil([this] { return runtime->host().events.waits().waitingForPen(); }));
  QTest::mouseClick(screen(), Qt::LeftButton, {}, QPoint(17, 5));
  ASSERT_TRUE(waitUntil([this] { return runtime->host().events.waits().waitingForChar(); }));
  QTest::keyClick(screen(), Qt::Key_Q);
  ASSERT_TRUE(ended());
  EXPECT_EQ(console(), "17\nq\n");
}

TEST_F(AppletRun, CloseQueuesCodeFourThenRunsTheExitHandlerThenCloses) {
  AppletAssembly a;
  // A CInt whose operand is patched below to the handler's first instruction, the one right after
  // the Jmp that closes the loop.
  int setHandler = a.op(CInt, 0);
  a.callDrop("sys_set_exit_handler", 1);
  int loop = a.here();
  a.op(CInt, 1);
  a.call("evt_get", 1);  // the program stops right after the call that returns 4
  a.op(Pop);
  a.op(Jmp, loop);
  a.patch(setHandler, a.here());
  a.op(CInt, 1);
  a.op(CInt, 42);
  a.callDrop("app_set_slot", 2);  // the exit handler marks slot 1
  a.op(SetRet0);
  a.op(Ret, 0);
  start(a);
  QTest::qWait(50);  // the start-up paint has been fetched
  ASSERT_TRUE(waitingForMessage());
  // With the queue empty, the code the loop fetches next can only come from the close.
  ASSERT_EQ(runtime->host().events.queue().count(), 0u);
  bool shutDown = false;
  QObject::connect(runtime->window(), &MainWindow::shutDown, [&] { shutDown = true; });
  // The close is queued as code 4, the value of EV_PENDOWN; the exit handler then writes 42 into
  // slot 1, and shutDown follows.
  runtime->window()->close();
  EXPECT_FALSE(runtime->window()->cleanedUp());  // the first request only asks
  ASSERT_TRUE(waitUntil([&] { return shutDown; }));
  EXPECT_EQ(runtime->machine().stack().back().asInt(), EV_PENDOWN);  // what evt_get returned
  EXPECT_EQ(slot(1), 42);
  EXPECT_TRUE(runtime->vmThread()->succeeded());
}

TEST_F(AppletRun, SecondCloseShutsDownWhileTheProgramIsStuck) {
  AppletAssembly a;
  a.callDrop("evt_wait_pen", 0);  // a close does not end this wait
  a.op(Halt);
  start(a);
  ASSERT_TRUE(waitUntil([this] { return runtime->host().events.waits().waitingForPen(); }));
  runtime->window()->close();
  QTest::qWait(50);
  EXPECT_FALSE(runtime->window()->cleanedUp());
  EXPECT_TRUE(runtime->vmThread()->isRunning());
  // The second close ends the window at once although the VM thread still sits in its pen wait;
  // the fixture's destructor then frees that thread.
  runtime->window()->close();
  EXPECT_TRUE(runtime->window()->cleanedUp());
}

TEST_F(AppletRun, TimersArriveAsCodeElevenWithTheirIdentifier) {
  AppletAssembly a;
  a.op(CInt, 7);
  a.op(CInt, 20);
  // Timer 7 with operand 20; the console lines are the set result 1, the identifier 7, then 0 once
  // read, then 1 for the first kill and 0 for killing a timer already gone.
  a.call("evt_set_timer", 2);
  writeTopLine(a);
  waitForCode(a, EV_TIMER);
  a.call("evt_id", 0);
  writeTopLine(a);
  a.call("evt_id", 0);  // read once, then cleared
  writeTopLine(a);
  a.op(CInt, 7);
  a.call("evt_kill_timer", 1);
  writeTopLine(a);
  a.op(CInt, 7);
  a.call("evt_kill_timer", 1);
  writeTopLine(a);
  a.op(Halt);
  start(a);
  ASSERT_TRUE(ended());
  EXPECT_EQ(console(), "1\n7\n0\n1\n0\n");
}

TEST_F(AppletRun, PostedCodesAndFetchWithoutWaiting) {
  AppletAssembly a;
  waitForCode(a, EV_PAINT);  // the window was shown
  // Resetting after the start-up paint leaves only the posted codes to be fetched.
  a.callDrop("evt_reset_queue", 0);
  for (int code : {7, 15}) {
    a.op(CInt, code);
    a.callDrop("evt_post", 1);
  }
  for (int i = 0; i < 3; ++i) {
    a.op(CInt, 0);
    a.call("evt_get", 1);
    writeTopLine(a);
  }
  // Posting 1023 logs an "Out of Memory:" notice; the following evt_get with argument 2 prints 3.
  a.op(CInt, 1023);
  a.callDrop("evt_post", 1);
  a.op(CInt, 2);  // 2 never waits
  a.call("evt_get", 1);
  writeTopLine(a);
  a.op(Halt);
  start(a);
  ASSERT_TRUE(ended());
  EXPECT_EQ(console(), "7\n7\n0\n3\n");
  EXPECT_NE(logText().find("Out of Memory:"), std::string::npos);
}

TEST_F(AppletRun, DetailsOfTheFetchedMessage) {
  AppletAssembly a;
  waitForCode(a, EV_PAINT);
  a.callDrop("evt_reset_queue", 0);
  a.op(CInt, WM_KEYDOWN);
  a.callDrop("evt_post", 1);
  a.op(CInt, 4);
  a.call("mem_alloc", 1);  // address
  a.op(DupTop, 1);
  a.op(CInt, 0);
  a.op(Swap);  // address, 0, address: evt_get_details(0, address)
  a.call("evt_get_details", 2);
  writeTopLine(a);
  a.op(Halt);
  start(a);
  ASSERT_TRUE(ended());
  EXPECT_EQ(console(), "9\n");
  Value v;
  // Scans memory from cell 1 to the first cell holding kMainWindowId; the cell after it holds the
  // posted message, so the details give the window's identifier and then the message.
  uint32_t first = 1;
  while (runtime->machine().read(first, v) && v.asInt() != kMainWindowId) ++first;
  ASSERT_TRUE(runtime->machine().read(first + 1, v));
  EXPECT_EQ(v.asInt(), WM_KEYDOWN);
}

TEST_F(AppletRun, MessageBoxAnswersAndPrompt) {
  AppletAssembly a;
  // Four Yes/No/Cancel boxes take the answers yes, no, cancel and ok in turn.
  for (int i = 0; i < 4; ++i) {
    a.text(u"Save?");
    a.text(u"Question");
    a.op(CInt, 2);
    a.op(CInt, 3);
    a.call("con_message_box", 4);
    writeTopLine(a);
  }
  a.text(u"Name");
  a.call("con_prompt", 1);
  writeTopLine(a);
  a.text(u"Sure?");
  // After Ada no answer is left, and the confirmation prints 1.
  a.call("con_confirm", 1);
  writeTopLine(a);
  a.op(Halt);
  start(a, "yes,no,cancel,ok,Ada");
  ASSERT_TRUE(ended());
  // "ok" is no button of a Yes/No/Cancel box: its default, Yes.
  EXPECT_EQ(console(), "1\n0\n-1\n1\nAda\n1\n");
  EXPECT_NE(logText().find("Question: Save?\n"), std::string::npos);
  EXPECT_NE(logText().find("CONFIRM: Sure?\n"), std::string::npos);
}

TEST_F(AppletRun, RuntimeErrorIsShownAndTheRunFails) {
  AppletAssembly a;
  // writeLine's instructions take numbers 0 to 2, so the Pop that fails is instruction 3, the one
  // the log line names.
  writeLine(a, u"before");
  a.op(Pop);
  start(a);
  ASSERT_TRUE(ended());
  EXPECT_FALSE(runtime->vmThread()->succeeded());
  EXPECT_NE(logText().find("runtime error at 3 Pop\n"), std::string::npos) << logText();
  EXPECT_FALSE(runtime->window()->cleanedUp());
}

TEST_F(AppletRun, TitleScreenSizeAndPath) {
  AppletAssembly a;
  a.text(u"Game");
  a.callDrop("app_set_title", 1);
  // The screen size read back is the StartupOptions default of 240 by 320.
  a.call("app_screen_width", 0);
  writeTopLine(a);
  a.call("app_screen_height", 0);
  writeTopLine(a);
  a.call("app_path", 0);
  writeTopLine(a);
  a.op(Halt);
  start(a);
  ASSERT_TRUE(ended());
  EXPECT_EQ(console(), "240\n320\n" + root.file("test.app") + "\n");
  EXPECT_EQ(runtime->window()->windowTitle(), QStringLiteral("Game"));
}

TEST_F(AppletRun, SynthesizedKeysReachTheOwnWindow) {
  AppletAssembly a;
  waitForCode(a, EV_PAINT);
  a.callDrop("evt_reset_queue", 0);
  // The same key is sent twice, with flags 0 and then 2; the character event reads it as b, and
  // the key-up, turned to an int by ToInt, as 66, which is 0x42.
  for (int flags : {0, 2}) {
    a.op(CInt, 0x42);
    a.op(CInt, 0x30);
    a.op(CInt, flags);
    a.op(CInt, 0);
    a.callDrop("sys_key_event", 4);
  }
  waitForCode(a, EV_CHAR);
  a.call("evt_key", 0);
  writeTopLine(a);
  waitForCode(a, EV_KEYUP);
  a.call("evt_key", 0);
  a.op(ToInt);
  writeTopLine(a);
  a.op(Halt);
  start(a);
  ASSERT_TRUE(ended());
  EXPECT_EQ(console(), "b\n66\n");
}

}  // namespace
}  // namespace vantic
