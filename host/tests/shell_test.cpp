// The applet shell: the scan of the device root, display names, the list,
// and Remove with its question.
#include <gtest/gtest.h>

#include <filesystem>

#include <QTest>

#include "host/applet_catalog.h"
#include "host/applet_shell.h"
#include "builtins/ui/window_messages.h"
#include "host/dialogs.h"
#include "host/main_window.h"
#include "host/runtime.h"
#include "host/tests/test_support.h"

namespace vantic {
namespace {

using testing::TempRoot;

// Only files whose name ends in ".app" in any letter case are listed, at any depth; a folder named
// "b/empty.app", "x.app.bak" and "odd.folder/app" are all left out. Device paths start with a
// backslash and use backslashes. The expected order puts "\My Documents\Game.APP" before
// "\b\a.app", which fits comparing code units, where uppercase 'M' sorts before lowercase 'b'.
TEST(AppletCatalog, EveryAppAtAnyDepthInNameOrder) {
  TempRoot root("scan");
  DeviceFiles files(root.str());
  root.write("My Documents/Game.APP", "x");
  root.write("My Documents/notes.txt", "x");
  root.write("b/c/d/deep.app", "x");
  root.write("b/a.app", "x");
  root.write("odd.folder/app", "x");   // its "extension" is ".folder/app"
  root.write("x.app.bak", "x");
  std::filesystem::create_directories(root.file("b/empty.app"));  // a folder, not an applet
  auto entries = scanApplets(files);
  std::vector<std::u16string> paths;
  for (const auto& e : entries) paths.push_back(e.devicePath);
  EXPECT_EQ(paths, (std::vector<std::u16string>{u"\\My Documents\\Game.APP", u"\\b\\a.app", u"\\b\\c\\d\\deep.app"}));
  // entries[2] is deep.app; its nativePath is the host path under the temporary root, not the
  // device path.
  EXPECT_EQ(entries[2].nativePath, root.file("b/c/d/deep.app"));
}

// Only the part after the last backslash is kept, and only the last ".app" is dropped, so
// "c.d.app" keeps its inner dot; a 50-character stem is cut to 35 characters.
TEST(AppletCatalog, DisplayNames) {
  EXPECT_EQ(displayName(u"\\My Documents\\Game.APP"), u"Game");
  EXPECT_EQ(displayName(u"\\a.b\\c.d.app"), u"c.d");
  EXPECT_EQ(displayName(u"\\noext"), u"noext");
  EXPECT_EQ(displayName(u"\\" + std::u16string(50, u'n') + u".app"), std::u16string(35, u'n'));
}

// start() builds a headless Runtime over the temporary root whose dialogs take their answers, in
// order, from a comma list and write every question to log.
class ShellRun : public ::testing::Test {
 protected:
  void start(const char* answers) {
    // Each start writes its questions from the beginning of the log file.
    std::fseek(log, 0, SEEK_SET);
    StartupOptions options;
    options.deviceRoot = root.str();
    options.headless = true;  // no single-shell socket in tests
    runtime = std::make_unique<Runtime>(options, std::vector<ScriptStep>{}, files, "", std::vector<uint8_t>{},
                                        std::make_unique<AnsweredDialogs>(parseAnswerList(answers), log));
    ASSERT_TRUE(runtime->start());
    // The shell's list widget exists only after start-up has gone on for a while, so the tests
    // poll for it before they touch the list.
    ASSERT_TRUE(testing::waitUntil([this] { return runtime->shell()->list() != nullptr; }));
  }
  QStringList listed() {
    QStringList names;
    for (int i = 0; i < runtime->shell()->list()->count(); ++i) names << runtime->shell()->list()->item(i)->text();
    return names;
  }
  // The runtime is destroyed before log is closed, because its dialogs write to that FILE*.
  ~ShellRun() override {
    runtime.reset();
    std::fclose(log);
  }

  TempRoot root{"shell"};
  DeviceFiles files{root.str()};
  std::FILE* log = std::tmpfile();
  std::unique_ptr<Runtime> runtime;
};

TEST_F(ShellRun, ListRemoveAndRefresh) {
  root.write("My Documents/Alpha.app", "x");
  root.write("My Documents/Beta.app", "x");
  root.write("My Documents/Gamma.app", "x");
  // The answers are used in call order: No for the first Remove, Yes for the second, and Yes for
  // the out-of-range one, which still asks a question but deletes nothing.
  start("no,yes,yes");
  EXPECT_EQ(listed(), (QStringList{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(runtime->windows().idOf(runtime->windows().findById(1001)), 1001);

  runtime->shell()->confirmAndDelete(1);  // answered No: nothing changes
  EXPECT_TRUE(std::filesystem::exists(root.file("My Documents/Beta.app")));
  EXPECT_EQ(listed().size(), 3);

  runtime->shell()->confirmAndDelete(1);  // Yes: gone, the rest renumbered
  EXPECT_FALSE(std::filesystem::exists(root.file("My Documents/Beta.app")));
  EXPECT_EQ(listed(), (QStringList{"Alpha", "Gamma"}));
  // After the delete, index 1 of the catalog is Gamma, so the indexes passed to confirmAndDelete
  // follow the renumbered list.
  EXPECT_EQ(runtime->shell()->catalog()[1].devicePath, u"\\My Documents\\Gamma.app");

  runtime->shell()->confirmAndDelete(5);  // no such entry: an empty question, nothing deleted
  EXPECT_EQ(listed().size(), 2);

  root.write("New.app", "x");
  // Refresh rescans the root, and "\New.app" sorts after the "\My Documents\" entries because 'M'
  // comes before 'N'.
  runtime->window()->windowProc(runtime->window()->handle(), WM_COMMAND, kCommandRefresh, 0);
  EXPECT_EQ(listed(), (QStringList{"Alpha", "Gamma", "New"}));

  // The dialogs' buffered lines are flushed before the file is read back.
  std::fflush(log);
  std::rewind(log);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), log));
  EXPECT_NE(text.find("Delete File: \\My Documents\\Beta.app\n"), std::string::npos) << text;
  // The out-of-range entry is asked about with an empty path.
  EXPECT_NE(text.find("Delete File:\n"), std::string::npos) << text;

  // Exit runs the clean-up.
  runtime->window()->windowProc(runtime->window()->handle(), WM_COMMAND, kCommandExit, 0);
  EXPECT_TRUE(runtime->window()->cleanedUp());
}

// The list is in name order, One, Three, Two, so items 0 and 2 are One and Two. A single
// activation starts the runtime program once per selected entry, and the fake program adds one
// line per start.
TEST_F(ShellRun, ActivationStartsARuntimeForEachSelectedApplet) {
  root.write("One.app", "x");
  root.write("Two.app", "x");
  root.write("Three.app", "x");
  // Stands in for vnrun: notes the command line it was started with.
  root.write("fake-vnrun", "#!/bin/sh\necho \"$@\" >> \"" + root.file("started.txt") + "\"\n");
  // owner_all includes the execute bit, so the script can be started as a program.
  std::filesystem::permissions(root.file("fake-vnrun"), std::filesystem::perms::owner_all);
  start("");
  runtime->shell()->setRuntimeProgram(QString::fromStdString(root.file("fake-vnrun")));
  QListWidget* list = runtime->shell()->list();
  ASSERT_EQ(list->count(), 3);
  list->item(0)->setSelected(true);  // One
  list->item(2)->setSelected(true);  // Two
  emit list->itemActivated(list->item(2));
  auto started = [&] {
    std::ifstream in(root.file("started.txt"));
    std::string text((std::istreambuf_iterator<char>(in)), {});
    return text;
  };
  ASSERT_TRUE(testing::waitUntil([&] {
    std::string text = started();
    return std::count(text.begin(), text.end(), '\n') == 2;
  }));
  std::string text = started();
  // Each start gets "--root <root> -- <device path>".
  EXPECT_NE(text.find("--root " + root.str() + " -- \\One.app\n"), std::string::npos) << text;
  EXPECT_NE(text.find("-- \\Two.app\n"), std::string::npos) << text;
}

// In shell mode neither a mouse click nor a timer message puts anything on the runtime's event
// queue.
TEST_F(ShellRun, ShellModeDeliversNoInput) {
  start("");
  QTest::mouseClick(runtime->window()->screen(), Qt::LeftButton, {}, QPoint(5, 5));
  runtime->window()->windowProc(runtime->window()->handle(), WM_TIMER, 1, 0);
  EXPECT_EQ(runtime->host().events.queue().count(), 0u);
}

}  // namespace
}  // namespace vantic
