// The main window procedure with synthesized Qt input: what reaches the
// event queue, the menu commands, the paint rule and the private messages.
#include "host/tests/window_fixture.h"

#include <QMenu>
#include <QTimer>
#include <future>

#include "host/menu_bar.h"

namespace vantic {
namespace {

using testing::WindowFixture;
using testing::waitUntil;

TEST_F(WindowFixture, PenInputOnTheScreenIsQueuedInClientCoordinates) {
  QTest::mousePress(window->screen(), Qt::LeftButton, {}, QPoint(10, 20));
  window->sendPen(QEvent::MouseMove, 12, 22);
  QTest::mouseRelease(window->screen(), Qt::LeftButton, {}, QPoint(12, 22));
  QTest::mouseDClick(window->screen(), Qt::LeftButton, {}, QPoint(5, 6));
  auto q = drain();
  ASSERT_GE(q.size(), 4u);
  EXPECT_EQ(q[0].message, WM_LBUTTONDOWN);
  EXPECT_EQ(pointX(q[0].lParam), 10);
  EXPECT_EQ(pointY(q[0].lParam), 20);
  EXPECT_EQ(q[0].window, window->handle());
  EXPECT_EQ(q[1].message, WM_MOUSEMOVE);
  EXPECT_EQ(q[2].message, WM_LBUTTONUP);
  EXPECT_EQ(pointX(q[2].lParam), 12);
  bool sawDouble = false;
  for (const auto& m : q) sawDouble |= m.message == WM_LBUTTONDBLCLK && pointX(m.lParam) == 5;
  EXPECT_TRUE(sawDouble);
}

TEST_F(WindowFixture, KeysBecomeKeyDownCharacterKeyUp) {
  QTest::keyClick(window->screen(), Qt::Key_A);
  QTest::keyClick(window->screen(), Qt::Key_Left);
  auto q = drain();
  ASSERT_EQ(q.size(), 5u);
  EXPECT_EQ(q[0].message, WM_KEYDOWN);
  EXPECT_EQ(q[0].wParam, 0x41u);
  EXPECT_EQ(q[1].message, WM_CHAR);
  EXPECT_EQ(q[1].wParam, uint32_t('a'));
  EXPECT_EQ(q[2].message, WM_KEYUP);
  EXPECT_EQ(q[3].wParam, 0x25u);  // an arrow types no character
  EXPECT_EQ(q[4].message, WM_KEYUP);
}

TEST_F(WindowFixture, ThreeKeystrokesFillTheQueueAndTheRestIsDropped) {
  for (int i = 0; i < 4; ++i) QTest::keyClick(window->screen(), Qt::Key_B);
  EXPECT_EQ(drain().size(), 9u);
}

TEST_F(WindowFixture, CharacterGoesToAWaitingCharacterWait) {
  auto waited = std::async(std::launch::async, [this] { return host.events.waits().waitForChar(2000); });
  ASSERT_TRUE(waitUntil([this] { return host.events.waits().waitingForChar(); }));
  QTest::keyClick(window->screen(), Qt::Key_Z);
  EXPECT_TRUE(waited.get());
  EXPECT_EQ(host.events.state().key, uint16_t('z'));
  EXPECT_EQ(host.events.state().eventId, kMainWindowId);
  auto q = drain();
  ASSERT_EQ(q.size(), 2u);  // key down and up only
  EXPECT_EQ(q[1].message, WM_KEYUP);
}

TEST_F(WindowFixture, MenuCommands) {
  // Console: toggled by 40003, identifier 2.
  EXPECT_FALSE(app.consoleVisible);
  window->windowProc(window->handle(), WM_COMMAND, kCommandConsole, 0);
  EXPECT_TRUE(app.consoleVisible);
  EXPECT_TRUE(window->console()->isVisible());
  EXPECT_EQ(windows.idOf(windows.findById(kConsoleId)), kConsoleId);
  window->menuBar()->actionFor(kCommandConsole)->trigger();
  EXPECT_FALSE(app.consoleVisible);
  EXPECT_TRUE(window->console()->isHidden());

  // About with no text set: an empty box titled with the window title.
  window->windowProc(window->handle(), WM_COMMAND, kCommandAbout, 0);
  window->setTitle(u"Renamed");
  window->setAboutText(u"My applet");
  window->windowProc(window->handle(), WM_COMMAND, kCommandAbout, 0);
  EXPECT_NE(logText().find("Vanticrt:\nRenamed: My applet\n"), std::string::npos) << logText();

  // Any other command is queued for the applet.
  window->windowProc(window->handle(), WM_COMMAND, 5000, 0);
  auto q = drain();
  bool queued = false;
  for (const auto& m : q) queued |= m.message == WM_COMMAND && m.wParam == 5000;
  EXPECT_TRUE(queued);

  // Exit closes; with no program running it shuts down at once.
  window->windowProc(window->handle(), WM_COMMAND, kCommandExit, 0);
  EXPECT_TRUE(waitUntil([this] { return shutDowns == 1; }));
  EXPECT_TRUE(window->cleanedUp());
}

TEST_F(WindowFixture, PaintIsQueuedWhenThePictureIsRestoredNotForOwnRedraws) {
  QTest::qWait(30);
  drain();
  window->screen()->repaint();
  QCoreApplication::processEvents();
  EXPECT_TRUE(drain().empty());

  {
    std::lock_guard lock(host.drawing.surfaceLock);
    host.drawing.backing.fill(Qt::red);
  }
  window->pictureRestored();
  window->pictureRestored();  // two reasons at once give one paint
  QCoreApplication::processEvents();
  auto q = drain();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].message, WM_PAINT);
  EXPECT_EQ(host.drawing.picture.pixelColor(5, 5), QColor(Qt::red));

  // Without the retain flag nothing is restored: the picture comes back
  // white, for the applet to redraw.
  host.drawing.retain = 0;
  {
    std::lock_guard lock(host.drawing.surfaceLock);
    host.drawing.backing.fill(Qt::blue);
  }
  window->pictureRestored();
  QCoreApplication::processEvents();
  EXPECT_EQ(drain().size(), 1u);
  EXPECT_EQ(host.drawing.picture.pixelColor(5, 5), QColor(Qt::white));

  // At once, for a dialog the applet opened: the paint is queued before
  // the applet goes on, and one still pending is not run again.
  {
    std::lock_guard lock(host.drawing.surfaceLock);
    host.drawing.picture.fill(Qt::green);
  }
  window->pictureRestored();
  window->repaintNow();
  EXPECT_EQ(host.drawing.picture.pixelColor(5, 5), QColor(Qt::white));
  EXPECT_EQ(drain().size(), 1u);
  QCoreApplication::processEvents();
  EXPECT_TRUE(drain().empty());

  // Hiding and showing the window restores it.
  window->hide();
  window->show();
  EXPECT_TRUE(waitUntil([this] { return host.events.queue().count() > 0; }));
  EXPECT_EQ(drain()[0].message, WM_PAINT);
}

// The first paint comes before the applet starts; the window's first
// showing then restores nothing (with the retain flag off it would wipe
// what the applet drew since), while a later return of the window does.
TEST(FirstPaint, ComesBeforeTheAppletAndTheFirstShowingRestoresNothing) {
  StartupOptions options;
  options.shellMode = false;
  RuntimeApp app;
  app.consoleRect = consoleRectangle(options.screenWidth, options.screenHeight);
  HostState host;
  WindowTable windows;
  std::FILE* log = std::tmpfile();
  AnsweredDialogs dialogs{{}, log};
  Machine machine;
  auto drain = [&] {
    std::vector<QueuedMessage> out;
    QueuedMessage m;
    while (host.events.queue().take(m)) out.push_back(m);
    return out;
  };
  {
    MainWindow window(MainWindow::Parts{options, app, host, windows, dialogs, machine});
    window.createBackingSurface();
    window.show();
    window.firstPaint();  // before the window system has shown it
    auto q = drain();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].message, WM_PAINT);

    // The applet draws with the retain flag off; the window is shown.
    host.drawing.retain = 0;
    {
      std::lock_guard lock(host.drawing.surfaceLock);
      host.drawing.picture.fill(Qt::red);
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(30);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(host.drawing.picture.pixelColor(5, 5), QColor(Qt::red));

    // Hidden and shown again, the picture is lost.
    window.hide();
    window.show();
    EXPECT_TRUE(waitUntil([&] { return host.events.queue().count() > 0; }));
    EXPECT_EQ(drain()[0].message, WM_PAINT);
    EXPECT_EQ(host.drawing.picture.pixelColor(5, 5), QColor(Qt::white));
  }
  std::fclose(log);
}

TEST_F(WindowFixture, CreatedControlsForwardPenAndKeyInputNamingThemselves) {
  EXPECT_EQ(createControl(u"button", 50), 50);
  EXPECT_EQ(lastRecordClass, u"BUTTON");
  uint32_t handle = windows.findById(50);
  ASSERT_NE(handle, 0u);
  auto* button = qobject_cast<QPushButton*>(windows.widget(handle));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->geometry(), QRect(20, 30, 60, 24));
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, 4));
  auto q = drain();
  ASSERT_EQ(q.size(), 3u);  // pen down and up naming the button, then its command
  EXPECT_EQ(q[0].message, WM_LBUTTONDOWN);
  EXPECT_EQ(q[0].window, handle);
  EXPECT_EQ(pointX(q[0].lParam), 3);
  EXPECT_EQ(pointY(q[0].lParam), 4);
  EXPECT_EQ(q[1].message, WM_LBUTTONUP);
  EXPECT_EQ(q[2].message, WM_COMMAND);
  EXPECT_EQ(clicks, 1);  // the button still works

  struct Windows : EventWindows {
    WindowTable& t;
    explicit Windows(WindowTable& table) : t(table) {}
    int32_t windowId(uint32_t w) override { return t.idOf(w); }
    void outOfMemoryNotice() override {}
  } ids(windows);
  button->setFocus();
  QTest::keyClick(button, Qt::Key_C);
  EXPECT_EQ(host.events.fetch(0, ids), EV_KEYDOWN);
  EXPECT_EQ(host.events.state().sourceId, 50);
  EXPECT_EQ(host.events.queue().count(), 2u);  // its character and key-up, once each
}

TEST_F(WindowFixture, ControlCreationFailuresAndDestruction) {
  EXPECT_EQ(createControl(u"NoSuchClass", 60), -1);
  EXPECT_NE(logText().find("Error: Failed to Create Control"), std::string::npos);
  EXPECT_EQ(createControl(u"BUTTON", 61, 999), -1);  // no such parent

  ASSERT_EQ(createControl(u"BUTTON", 62), 62);
  ASSERT_EQ(createControl(u"BUTTON", 63, 62), 63);  // child of a control
  EXPECT_EQ(windows.findById(63), 0u);             // not a child of the main window

  EXPECT_EQ(window->privateMessage({HM_DESTROYCONTROL, 77, 0}), 1);
  window->privateMessage({HM_DESTROYCONTROLRANGE, 70, 60});
  EXPECT_NE(windows.findById(62), 0u);
  window->privateMessage({HM_DESTROYCONTROLRANGE, 60, 69});
  EXPECT_EQ(windows.findById(62), 0u);
  EXPECT_FALSE(window->cleanedUp());

  // The console destroyed comes back with the next toggle.
  EXPECT_EQ(window->privateMessage({HM_DESTROYCONTROL, uint32_t(kConsoleId), 0}), 1);
  EXPECT_EQ(window->console(), nullptr);
  window->toggleConsole();
  ASSERT_NE(window->console(), nullptr);
  EXPECT_TRUE(app.consoleVisible);
}

// Destroying the main window is a close request: with no program running
// it shuts down at once.
TEST_F(WindowFixture, DestroyingTheMainWindowCloses) {
  int asked = 0;
  window->setStopRequest([&] { return ++asked == 1; });  // a program runs, and stops
  EXPECT_EQ(window->privateMessage({HM_DESTROYCONTROL, uint32_t(kMainWindowId), 0}), 1);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(window->cleanedUp());  // the program stops first, then closes
  EXPECT_EQ(window->privateMessage({HM_DESTROYCONTROLRANGE, 0, 10}), 0);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(window->cleanedUp());
  EXPECT_EQ(shutDowns, 1);
}

TEST_F(WindowFixture, MenuBarMessages) {
  host.drawing.retain = 0;
  {
    std::lock_guard lock(host.drawing.surfaceLock);
    host.drawing.picture.fill(Qt::black);
    host.drawing.backing.fill(Qt::black);
  }
  window->privateMessage({HM_HIDEMENUBAR, 0, 0});
  ASSERT_NE(window->menuBar(), nullptr);
  EXPECT_TRUE(window->menuBar()->isHidden());
  EXPECT_EQ(host.drawing.picture.pixelColor(1, 1), QColor(Qt::white));
  EXPECT_EQ(host.drawing.backing.pixelColor(1, 1), QColor(Qt::white));
  window->privateMessage({HM_SHOWMENUBAR, 0, 0});
  EXPECT_TRUE(window->menuBar()->isVisible());

  EXPECT_EQ(window->privateMessage({HM_DELETEMENUITEM, uint32_t(kCommandConsole), 0}), 1);
  EXPECT_EQ(window->menuBar()->actionFor(kCommandConsole), nullptr);
  EXPECT_EQ(window->privateMessage({HM_DELETEMENUITEM, uint32_t(kCommandConsole), 0}), 0);
  EXPECT_EQ(window->privateMessage({HM_DELETEMENUITEM, 0, kMenuByPosition}), 1);  // About
  EXPECT_EQ(window->menuBar()->actionFor(kCommandAbout), nullptr);
}

TEST_F(WindowFixture, FocusMessages) {
  ASSERT_EQ(createControl(u"BUTTON", 80), 80);
  uint32_t button = windows.findById(80);
  window->screen()->setFocus();
  EXPECT_EQ(uint32_t(window->privateMessage({HM_GETFOCUS, 0, 0})), window->handle());
  EXPECT_EQ(uint32_t(window->privateMessage({HM_SETFOCUS, button, 0})), window->handle());
  EXPECT_EQ(uint32_t(window->privateMessage({HM_GETFOCUS, 0, 0})), button);
}

TEST_F(WindowFixture, TimersPostTimerMessages) {
  EXPECT_EQ(window->setTimer(7, 10), 1);
  ASSERT_TRUE(waitUntil([this] { return host.events.queue().count() >= 2; }));
  auto q = drain();
  EXPECT_EQ(q[0].message, WM_TIMER);
  EXPECT_EQ(q[0].wParam, 7u);
  EXPECT_EQ(window->killTimer(7), 1);
  EXPECT_EQ(window->killTimer(7), 0);
  QTest::qWait(40);
  drain();
  QTest::qWait(40);
  EXPECT_TRUE(drain().empty());
}

// The window modes: the device screen below the task bar with the menu bar
// at its bottom, or the whole screen.
TEST(WindowModes, LayoutOfTheDeviceScreen) {
  struct Case {
    bool menuBar, fullScreen;
    int windowHeight, clientHeight;
    bool barExists, barVisible;
  };
  const Case cases[] = {
      {true, false, 294, 268, true, true},   // 0: normal
      {false, false, 294, 294, false, false},  // 1: no menu bar
      {true, true, 320, 320, true, false},   // 2: full screen, bar hidden
      {false, true, 320, 320, false, false},   // 3: full screen without bar
  };
  for (const Case& c : cases) {
    StartupOptions options;
    options.shellMode = false;
    options.menuBarEnabled = c.menuBar;
    options.fullScreen = c.fullScreen;
    RuntimeApp app;
    app.consoleRect = consoleRectangle(240, 320);
    HostState host;
    WindowTable windows;
    std::FILE* log = std::tmpfile();
    AnsweredDialogs dialogs({}, log);
    Machine machine;
    MainWindow window({options, app, host, windows, dialogs, machine});
    window.show();
    EXPECT_EQ(window.size(), QSize(240, c.windowHeight));
    EXPECT_EQ(window.screen()->height(), c.clientHeight);
    EXPECT_EQ(window.menuBar() != nullptr, c.barExists);
    if (c.barExists) {
      EXPECT_EQ(window.menuBar()->isVisible(), c.barVisible);
    }
    window.privateMessage({HM_SHOWMENUBAR, 0, 0});
    EXPECT_EQ(window.menuBar() != nullptr && window.menuBar()->isVisible(), c.menuBar);
    std::fclose(log);
  }
}

}  // namespace
}  // namespace vantic
