// Start-up: the compiler component found or refused, the command line's
// file and switches, the status-bar setting, one editor per user.
#include <gtest/gtest.h>

#include <signal.h>

#include <thread>

#include <QFileInfo>
#include <QStatusBar>

#include "editor/ce_doc.h"
#include "editor/ce_frame.h"
#include "editor/ce_view.h"
#include "editor/editor_app.h"
#include "editor/instance_guard.h"
#include "editor/tests/editor_fixture.h"
#include "editor/texts.h"
#include "platform/device_files.h"
#include "platform/registry.h"

namespace vantic::editor {
namespace {

using testing::ScriptedPrompts;
using testing::utf16File;
using testing::waitUntil;
using testing::writeBytes;

// A small program with CRLF line breaks. The tests write it in UTF-16 with utf16File, and the
// build tests expect it to compile into an applet.
const QString kProgram = "void main() {\r\n  con_write_line(\"hi\");\r\n}\r\n";

// start() returns the status. prompts does not own its object: the application owns it after the
// move.
struct Started {
  std::unique_ptr<EditorApplication> app;
  ScriptedPrompts* prompts;
  int status;
};

// "[-multisession]" is always placed first, so an editor already running for the user does not end
// the one under test.
Started startEditor(const QStringList& arguments, const QString& componentFolder = QCoreApplication::applicationDirPath()) {
  auto prompts = std::make_unique<ScriptedPrompts>();
  // The raw pointer is taken before the move, because the unique_ptr is empty after it.
  ScriptedPrompts* raw = prompts.get();
  auto app = std::make_unique<EditorApplication>(QStringList({"[-multisession]"}) + arguments, componentFolder,
                                                 std::move(prompts));
  // As these tests expect, start() gives 1 when the editor ends at once and -1 when it goes on
  // running.
  int status = app->start();
  return {std::move(app), raw, status};
}

TEST(EditorStartup, WithoutACompleteComponentTheEditorSaysSoAndEnds) {
  testing::TempDevice device;
  QTemporaryDir empty;
  // One folder holds no component and the other holds one that exports only some of the entry
  // points. Both must end with the same single message.
  const QString folders[] = {empty.path(), QStringLiteral(EDITOR_PARTIAL_COMPONENT_DIR)};
  for (const QString& folder : folders) {
    SCOPED_TRACE(folder.toStdString());
    Started started = startEditor({}, folder);
    EXPECT_EQ(started.status, 1);
    ASSERT_EQ(started.prompts->messages.size(), 1u);
    EXPECT_EQ(started.prompts->messages[0].text,
              "Missing compiler module, please reinstall Vantic Development tool");
    // When the component is refused, the status text is left at the loading message.
    EXPECT_EQ(started.app->frame()->messageText(), "Loading compiler");
  }
}

TEST(EditorStartup, OpensTheFileAndBuildsWithDirectBuild) {
  testing::TempDevice device;
  writeBytes(device.documents("t.vn"), utf16File(kProgram));
  Started started = startEditor({"[-directbuild]", "\\My Documents\\t.vn"});
  ASSERT_EQ(started.status, -1);
  EXPECT_EQ(started.app->frame()->doc().path(), device.documents("t.vn"));
  EXPECT_EQ(started.app->frame()->messageText(), "");
  // The build finishes after start() has returned, so the test polls for the applet file.
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(device.documents("t.app")); }));
  EXPECT_EQ(started.prompts->texts(), QStringList({"Build Successful"}));
}

TEST(EditorStartup, DirectRunWinsOverDirectBuild) {
  testing::TempDevice device;
  writeBytes(device.documents("r.vn"), utf16File(kProgram));
  // Both switches follow the path without a space. Because directRun wins, an applet process is
  // started, and appletStarted reports it.
  Started started = startEditor({device.documents("r.vn") + "[-directbuild] [-directrun]"});
  ASSERT_EQ(started.status, -1);
  qint64 process = -1;
  QObject::connect(started.app->frame(), &ceFrame::appletStarted, [&](qint64 pid) { process = pid; });
  ASSERT_TRUE(waitUntil([&] { return process != -1; }));
  EXPECT_GT(process, 0);
  ::kill(pid_t(process), SIGTERM);
  EXPECT_TRUE(started.prompts->messages.empty());  // Run shows no success box
}

TEST(EditorStartup, AFileThatCannotBeOpenedGivesAnEmptyDocument) {
  testing::TempDevice device;
  Started started = startEditor({"\\My Documents\\none.vn"});
  ASSERT_EQ(started.status, -1);
  // The one message is the failure to open the file. The document is then left without a path and
  // with no text.
  EXPECT_EQ(started.prompts->messages.size(), 1u);
  EXPECT_TRUE(started.app->frame()->doc().path().isEmpty());
  EXPECT_TRUE(started.app->frame()->view().document()->isEmpty());
}

TEST(EditorStartup, StatusSettingZeroHidesTheStatusBar) {
  testing::TempDevice device;
  {
    DeviceFiles files(device.root().toStdString());
    Registry registry(files);
    registry.writeNumber(RegistryRoot::CurrentUser, u"Software\\Vantic Development\\DEdarezi\\Initialization",
                         u"status", 0);
  }
  Started started = startEditor({});
  ASSERT_EQ(started.status, -1);
  EXPECT_FALSE(started.app->frame()->statusBar()->isVisible());
  // With no help path stored, the preferences hold the default device path of the help file.
  EXPECT_EQ(started.app->frame()->preferences().helpPath, "\\windows\\vnhelp.htp");
  // The help file built with the editor is there, in the device root.
  EXPECT_TRUE(QFileInfo(device.root() + "/Windows/vnhelp.htp").isFile());
}

// The second claim runs on a thread of its own: the first answers from this
// thread's event loop.
TEST(EditorSingleInstance, ASecondEditorBringsTheFirstForward) {
  // The runtime folder is pointed at a temporary directory, so this guard cannot meet a running
  // editor. The old value is restored at the end.
  QTemporaryDir runtime;
  QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  int raised = 0;
  InstanceGuard first([&] { ++raised; });
  ASSERT_TRUE(first.claim());
  bool secondClaimed = true;
  std::atomic<bool> done = false;
  std::thread second([&] {
    InstanceGuard guard([] {});
    secondClaimed = guard.claim();
    done = true;
  });
  // Both conditions must hold: the second thread has finished its claim, and the first guard's
  // callback has run.
  EXPECT_TRUE(waitUntil([&] { return done.load() && raised == 1; }));
  second.join();
  // A claim that loses to an existing editor returns false.
  EXPECT_FALSE(secondClaimed);
  EXPECT_EQ(raised, 1);
  qputenv("XDG_RUNTIME_DIR", previous);
}

}  // namespace
}  // namespace vantic::editor
