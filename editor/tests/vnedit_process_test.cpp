// vnedit as a real process under the offscreen platform, with a throw-away
// HOME, device root and socket folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "editor/tests/editor_fixture.h"

namespace vantic::editor {
namespace {

// Every test gets its own folder holding the device root, HOME and the runtime folder. The folders
// are passed through the environment, so the processes stay inside them.
class VneditProcess : public ::testing::Test {
 protected:
  VneditProcess() {
    QDir().mkpath(dir.path() + "/device/My Documents");
    QDir().mkpath(dir.path() + "/run");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", dir.path());
    environment.insert("VANTIC_ROOT", dir.path() + "/device");
    environment.insert("XDG_RUNTIME_DIR", dir.path() + "/run");
  }
  // Every process still running is killed and waited for. Some of them wait for the user and would
  // otherwise outlive the test.
  ~VneditProcess() override {
    for (QProcess* p : started) {
      p->kill();
      p->waitForFinished(5000);
      delete p;
    }
  }
  QProcess* start(const QStringList& arguments) {
    auto* process = new QProcess;
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The switches and the path travel as arguments of a real vnedit run.
    process->start(VNEDIT_PATH, arguments);
    EXPECT_TRUE(process->waitForStarted(5000));
    started.push_back(process);
    return process;
  }
  // Polls every 20 ms until done() is true or more than ms have passed. The default limit is 30
  // seconds.
  static bool waitFor(const std::function<bool()>& done, int ms = 30000) {
    for (int waited = 0; !done(); waited += 20) {
      if (waited > ms) return false;
      QThread::msleep(20);
    }
    return true;
  }

  QTemporaryDir dir;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  std::vector<QProcess*> started;
};

TEST_F(VneditProcess, DirectBuildWritesTheApplet) {
  QString source = dir.path() + "/device/My Documents/first.vn";
  testing::writeBytes(source, "void main() {\n  con_write_line(\"hi\");\n}\n");
  // The switch and the path are passed as one argument, joined by a space.
  QProcess* editor = start({"[-directbuild] " + source});
  EXPECT_TRUE(waitFor([&] { return QFile::exists(dir.path() + "/device/My Documents/first.app"); }));
  EXPECT_EQ(editor->state(), QProcess::Running);  // "Build Successful" waits for the user
}

TEST_F(VneditProcess, OneEditorPerUserUnlessMultisession) {
  QProcess* first = start({});
  // The file under the runtime folder shows the first editor has claimed its place. Only then is
  // the second started.
  ASSERT_TRUE(waitFor([&] { return QFile::exists(dir.path() + "/run/vantic/editor"); }));
  QProcess* second = start({"some.vn"});
  EXPECT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  // The second editor ends normally with code 0, and the first keeps running.
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(first->state(), QProcess::Running);

  QProcess* third = start({"[-multisession]"});
  // With "[-multisession]", the third editor is still running after 1.5 seconds.
  EXPECT_FALSE(third->waitForFinished(1500));
  EXPECT_EQ(third->state(), QProcess::Running);
}

}  // namespace
}  // namespace vantic::editor
