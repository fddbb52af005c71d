// A main window in applet mode with no program running: the window
// procedure, delivery and private messages are driven directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <QPushButton>
#include <QTest>

#include "builtins/ui/window_messages.h"
#include "host/dialogs.h"
#include "host/main_window.h"
#include "host/tests/test_support.h"
#include "vm/machine.h"

namespace vantic::testing {

class WindowFixture : public ::testing::Test {
 protected:
  // Applet mode and the console rectangle are set before the window is built from these parts;
  // once it is exposed, drain() discards whatever showing queued, so each test starts with an
  // empty queue.
  void SetUp() override {
    options.shellMode = false;
    app.consoleRect = consoleRectangle(options.screenWidth, options.screenHeight);
    window = std::make_unique<MainWindow>(MainWindow::Parts{options, app, host, windows, dialogs, machine});
    window->createBackingSurface();
    QObject::connect(window.get(), &MainWindow::shutDown, [this] { shutDowns++; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
    drain();
  }
  // The window goes before the log is closed, since the dialogs it was built with write to that
  // log.
  void TearDown() override {
    window.reset();
    std::fclose(log);
  }

  // Takes every queued message in arrival order, leaving the queue empty.
  std::vector<QueuedMessage> drain() {
    std::vector<QueuedMessage> out;
    QueuedMessage m;
    while (host.events.queue().take(m)) out.push_back(m);
    return out;
  }
  // Flushes and rewinds the log, then reads at most 8192 bytes; resize trims the text to what
  // fread returned.
  std::string logText() {
    std::fflush(log);
    std::rewind(log);
    std::string text(8192, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), log));
    return text;
  }
  // The class name is read back after the call because the window may rewrite it in the record, as
  // "button" becomes "BUTTON".
  int32_t createControl(const char16_t* className, int32_t id, int32_t parentId = 1) {
    ControlCreateRecord record;
    std::u16string_view name(className);
    std::copy(name.begin(), name.end(), record.className);
    std::u16string_view text = u"Push";
    std::copy(text.begin(), text.end(), record.text);
    record.x = 20;
    record.y = 30;
    record.width = 60;
    record.height = 24;
    record.style = 0x10000000;
    record.parentId = parentId;
    PrivateMessage m{HM_CREATECONTROL, uint32_t(id), 0, nullptr, &record};
    int32_t result = window->privateMessage(m);
    lastRecordClass = std::u16string(record.className);
    return result;
  }

  StartupOptions options;
  RuntimeApp app;
  HostState host;
  WindowTable windows;
  std::FILE* log = std::tmpfile();
  // Declared after log so that log is already open when dialogs is built.
  AnsweredDialogs dialogs{{}, log};
  Machine machine;
  std::unique_ptr<MainWindow> window;
  std::u16string lastRecordClass;
  int shutDowns = 0;
};

}  // namespace vantic::testing
