// Real vnrun processes: start-up modes, exit status, console output, dialog
// answers and scripted input, headless.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include "builtins/ui/window_messages.h"
#include "host/tests/test_support.h"

namespace vantic {
namespace {

using testing::TempRoot;
using testing::waitForCode;
using testing::writeLine;
using testing::writeTopLine;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class Vnrun : public ::testing::Test {
 protected:
  Outcome run(QStringList arguments, QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    env.remove("VANTIC_ANSWERS");
    for (const auto& [k, v] : extraEnv) env.insert(k, v);
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(root.str()));
    p.setProcessEnvironment(env);
    p.start(VNRUN_PATH, arguments);
    Outcome r;
    if (!p.waitForFinished(10000)) {
      p.kill();
      p.waitForFinished();
      return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
  }
  Outcome headless(const AppletAssembly& a, QStringList more = {}) {
    std::filesystem::create_directories(root.file("My Documents"));
    EXPECT_TRUE(writeAppletFile(a.image(), root.file("My Documents/t.app")));
    QStringList args{"--headless", "--root", QString::fromStdString(root.str())};
    args << more << QString::fromStdString(root.file("My Documents/t.app"));
    return run(args);
  }

  TempRoot root{"proc"};
  std::vector<std::pair<QString, QString>> extraEnv;
};

TEST_F(Vnrun, HelloPrintsItsConsoleAndExitsZero) {
  AppletAssembly a;
  a.text(u"Hello");
  a.callDrop("con_write", 1);
  a.text(u", world");
  a.callDrop("con_write_line", 1);
  writeLine(a, u"second");
  a.op(Halt);
  Outcome r = headless(a);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Hello, world\nsecond\n");
  EXPECT_EQ(r.err, "");
}

// Both ways a run goes: on the console alone, and in the window runtime.
TEST_F(Vnrun, StartPutsTheHelpFileIntoTheDevicesWindowsFolder) {
  std::filesystem::path bundled = std::filesystem::path(VNRUN_PATH).parent_path() / "../share/vantic/vnhelp.htp";
  ASSERT_TRUE(std::filesystem::is_regular_file(bundled));
  for (bool window : {false, true}) {
    SCOPED_TRACE(window ? "window runtime" : "console alone");
    std::filesystem::remove(root.file("Windows/vnhelp.htp"));
    AppletAssembly a;
    if (window) a.callDrop("con_show", 0);
    a.op(Halt);
    Outcome r = headless(a);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(std::filesystem::is_regular_file(root.file("Windows/vnhelp.htp")));
    EXPECT_EQ(std::filesystem::file_size(root.file("Windows/vnhelp.htp")), std::filesystem::file_size(bundled));
  }
}

TEST_F(Vnrun, RuntimeErrorOnStandardErrorAndStatusOne) {
  AppletAssembly a;
  writeLine(a, u"start");
  a.op(CInt, 1);
  a.op(CInt, 0);
  a.op(Jmp, 100);
  Outcome r = headless(a);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "start\n");
  EXPECT_EQ(r.err, "runtime error at 100 Invalid\n");
}

TEST_F(Vnrun, WarningsGoOnAndLoadFailuresFail) {
  AppletAssembly a;
  a.text(u"x");
  a.op(Neg);  // "Attempt to negate string": a warning
  a.op(Halt);
  Outcome r = headless(a);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Attempt to negate string\n");

  // A version-3000 file too short for its header: applet mode, load fails.
  root.write("short.app", std::string("\xB8\x0B\0\0", 4));
  r = run({"--headless", "--root", QString::fromStdString(root.str()), QString::fromStdString(root.file("short.app"))});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot load the applet"), std::string::npos) << r.err;
}

// Headless console programs run without the window host; an input script
// (here an empty one) sends the same program through the window host. Both
// must give the same output, messages and status.
TEST_F(Vnrun, ConsoleProgramsRunTheSameWithAndWithoutTheWindowHost) {
  root.write("empty.input", "");
  struct Case {
    const char* name;
    AppletAssembly program;
  };
  std::vector<Case> cases;
  {
    AppletAssembly a;  // strings, math, memory and the console rows
    a.text(u"Abc");
    a.call("str_upper", 1);
    writeTopLine(a);
    a.op(CInt, 16);
    a.op(ToFloat);
    a.call("math_sqrt", 1);
    writeTopLine(a);
    a.op(CInt, 3);
    a.call("mem_alloc", 1);
    writeTopLine(a);
    a.callDrop("con_clear", 0);
    a.text(u"n");
    a.callDrop("con_write", 1);
    writeLine(a, u"o\r");
    a.op(Halt);
    cases.push_back({"built-ins", a});
  }
  {
    AppletAssembly a;  // a warning, then a runtime error
    writeLine(a, u"start");
    a.text(u"x");
    a.op(Neg);
    a.op(CInt, 0);
    a.op(Load);
    cases.push_back({"warning and error", a});
  }
  {
    AppletAssembly a;  // an empty row: no handler, the result value pushed
    a.op(LibraryCall, 176);
    writeTopLine(a);
    a.op(Halt);
    cases.push_back({"empty row", a});
  }
  for (Case& c : cases) {
    Outcome alone = headless(c.program);
    Outcome windowed = headless(c.program, {"--input", QString::fromStdString(root.file("empty.input"))});
    EXPECT_EQ(alone.status, windowed.status) << c.name;
    EXPECT_EQ(alone.out, windowed.out) << c.name;
    EXPECT_EQ(alone.err, windowed.err) << c.name;
    EXPECT_NE(alone.out, "") << c.name;
  }
}

TEST_F(Vnrun, DialogsAreAnsweredFromTheList) {
  AppletAssembly a;
  a.text(u"Delete it?");
  a.call("con_confirm", 1);
  writeTopLine(a);
  a.text(u"Your name");
  a.call("con_prompt", 1);
  writeTopLine(a);
  a.text(u"Careful");
  a.callDrop("con_alert", 1);
  a.text(u"Text|*.txt");
  a.call("con_open_file", 1);
  writeTopLine(a);
  a.op(Halt);
  extraEnv = {{"VANTIC_ANSWERS", "cancel,Ada Lovelace"}};
  Outcome r = headless(a);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0\nAda Lovelace\n\n");
  EXPECT_EQ(r.err, "CONFIRM: Delete it?\nYour name:\nALERT: Careful\nOpen:\n");
}

TEST_F(Vnrun, ScriptedTapAndKeyReachAWaitingApplet) {
  AppletAssembly a;
  waitForCode(a, EV_PENUP);
  a.call("evt_pen_x", 0);
  writeTopLine(a);
  a.call("evt_wait_char", 0);
  writeTopLine(a);
  waitForCode(a, EV_COMMAND);
  a.call("evt_id", 0);
  writeTopLine(a);
  writeLine(a, u"waiting");
  waitForCode(a, EV_PENDOWN);  // the close request: the program stops here
  writeLine(a, u"never");
  a.op(Halt);
  root.write("script.txt", "# a tap, a key, a menu command\ntap 12 34\nkey 0x41\nmenu 5000\n");
  Outcome r = headless(a, {"--input", QString::fromStdString(root.file("script.txt"))});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "12\na\n5000\nwaiting\n");
}

// A close step waits, as an input step does, until the applet has handled
// the step before it: the tap's work here (a pause, then a line) is not cut
// off by the close.
TEST_F(Vnrun, AScriptedCloseLetsTheAppletFinishWithTheTapBeforeIt) {
  AppletAssembly a;
  waitForCode(a, EV_PENUP);
  a.op(CInt, 300);
  a.callDrop("evt_sleep", 1);
  writeLine(a, u"tapped");
  waitForCode(a, EV_PENDOWN);  // the close request: the program stops here
  writeLine(a, u"never");
  a.op(Halt);
  root.write("script.txt", "tap 5 5\nclose\n");
  Outcome r = headless(a, {"--input", QString::fromStdString(root.file("script.txt"))});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "tapped\n");
}

// A headless run closes the window once the applet asks for input with no
// timer left, but not while the exit handler runs: a handler that stops its
// timer and goes on working (here: polls, waits, then writes) ends its work.
TEST_F(Vnrun, TheExitHandlerIsNotCutOffWhenItStopsTheLastTimer) {
  AppletAssembly a;
  int setHandler = a.op(CInt, 0);
  a.callDrop("sys_set_exit_handler", 1);
  a.op(CInt, 1);
  a.op(CInt, 20);
  a.callDrop("evt_set_timer", 2);
  waitForCode(a, EV_TIMER);
  a.op(Halt);
  a.patch(setHandler, a.here());
  a.op(CInt, 1);
  a.callDrop("evt_kill_timer", 1);
  a.op(CInt, 100);
  a.callDrop("evt_sleep", 1);
  a.op(CInt, 0);
  a.callDrop("evt_get", 1);  // finds nothing: the applet asked for input
  a.op(CInt, 300);
  a.callDrop("evt_sleep", 1);
  writeLine(a, u"the exit handler ran to its end");
  a.op(SetRet0);
  a.op(Ret, 0);
  Outcome r = headless(a);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "the exit handler ran to its end\n");
}

TEST_F(Vnrun, AnAppletThatDoesNotEndAfterTheCloseGivesStatusTwo) {
  AppletAssembly a;
  a.callDrop("evt_wait_pen", 0);  // a close does not end this wait
  a.op(Halt);
  Outcome r = headless(a);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("did not end"), std::string::npos) << r.err;
}

TEST_F(Vnrun, ShellModeListsTheApplets) {
  root.write("My Documents/Chess.app", "x");
  root.write("Games/Go.APP", "x");
  QString rootArg = QString::fromStdString(root.str());
  Outcome r = run({"--headless", "--root", rootArg});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Go\nChess\n");
}

// A headless run of something that is no applet says so and fails, instead
// of handing over to the shell; a pipe or a device is not waited on or read.
TEST_F(Vnrun, AHeadlessRunOfNoAppletFails) {
  root.write("v5.app", std::string("\x05\0\0\0", 4) + std::string(92, '\0'));
  root.write("empty.app", "");
  std::string fifo = root.file("pipe.app");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  QString rootArg = QString::fromStdString(root.str());
  for (std::string applet : {root.file("missing.app"), root.str(), root.file("v5.app"), root.file("empty.app"), fifo,
                             std::string("/dev/zero")}) {
    Outcome r = run({"--headless", "--root", rootArg, QString::fromStdString(applet)});
    EXPECT_EQ(r.status, 1) << applet;
    EXPECT_EQ(r.out, "") << applet;
    EXPECT_NE(r.err.find("is not an applet"), std::string::npos) << r.err;
  }
}

TEST_F(Vnrun, OlderAppletsGoToTheLegacyRuntime) {
  root.write("old.app", std::string("\xCF\x07\0\0", 4) + std::string(92, '\0'));  // 1999
  QString rootArg = QString::fromStdString(root.str());
  QString applet = QString::fromStdString(root.file("old.app"));
  Outcome r = run({"--headless", "--root", rootArg, applet});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Cannot find Vanticv2.exe runtime: Go get the Vantic runtime installer from"),
            std::string::npos)
      << r.err;

  // Beside a copy of vnrun, the older runtime gets the applet path.
  namespace fs = std::filesystem;
  fs::create_directories(root.file("bin"));
  // vnrun hands a run that needs windows to vnrun-window beside it, which
  // finds libvantic in ../lib/vantic as in the build tree.
  fs::path buildBin = fs::path(VNRUN_PATH).parent_path();
  fs::path windowRuntime = buildBin / "vnrun-window";
  fs::create_directories(root.file("lib/vantic"));
  fs::copy_file(buildBin / "../lib/vantic/libvantic.so", root.file("lib/vantic/libvantic.so"));
  fs::copy_file(VNRUN_PATH, root.file("bin/vnrun"));
  fs::copy_file(windowRuntime, root.file("bin/vnrun-window"));
  root.write("bin/vnshellv2", "#!/bin/sh\necho \"$@\" > \"" + root.file("handed.txt") + "\"\n");
  fs::permissions(root.file("bin/vnshellv2"), fs::perms::owner_all);
  QProcess copy;
  copy.start(QString::fromStdString(root.file("bin/vnrun")), {"--headless", "--root", rootArg, applet});
  ASSERT_TRUE(copy.waitForFinished(10000));
  EXPECT_EQ(copy.exitCode(), 0);
  for (int i = 0; i < 200 && !fs::exists(root.file("handed.txt")); ++i) QThread::msleep(10);
  std::ifstream handed(root.file("handed.txt"));
  std::string line;
  std::getline(handed, line);
  EXPECT_EQ(line, applet.toStdString());

  // A runtime that carries the older runtime's name refuses.
  fs::create_directories(root.file("renamed"));
  fs::copy_file(VNRUN_PATH, root.file("renamed/vnshellv2"));
  fs::copy_file(windowRuntime, root.file("renamed/vnrun-window"));
  QProcess renamed;
  renamed.start(QString::fromStdString(root.file("renamed/vnshellv2")), {"--headless", "--root", rootArg, applet});
  ASSERT_TRUE(renamed.waitForFinished(10000));
  EXPECT_EQ(renamed.exitCode(), 0);
  EXPECT_NE(renamed.readAllStandardError().toStdString().find(
                "Error: Vanticv3 runtime cannot be renamed to be VantcV2 runtime"),
            std::string::npos);
}

// A runtime that keeps running until it is killed: it asks for no input, so
// a headless run does not close it.
QProcess* startLongRunner(const std::string& applet, const QProcessEnvironment& env) {
  auto* p = new QProcess;
  p->setProcessEnvironment(env);
  p->start(VNRUN_PATH, {"--headless", QString::fromStdString(applet)});
  return p;
}

TEST_F(Vnrun, SetTitleFindsAnotherRuntimeWithThatTitle) {
  AppletAssembly first;
  first.text(u"Chess");
  first.callDrop("app_set_title", 1);
  writeLine(first, u"ready");
  int loop = first.here();
  first.op(CInt, 50);
  first.callDrop("evt_sleep", 1);
  first.op(Jmp, loop);
  std::filesystem::create_directories(root.file("My Documents"));
  writeAppletFile(first.image(), root.file("My Documents/first.app"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(root.str()));
  env.insert("VANTIC_ROOT", QString::fromStdString(root.str()));
  std::unique_ptr<QProcess> runner(startLongRunner(root.file("My Documents/first.app"), env));
  QByteArray said;
  while (!said.contains('\n') && runner->waitForReadyRead(5000)) said += runner->readAllStandardOutput();
  ASSERT_EQ(said.toStdString(), "ready\n");

  // The same title: the other runtime comes forward and this one ends.
  AppletAssembly second;
  second.text(u"Chess");
  second.callDrop("app_set_title", 1);
  writeLine(second, u"still here");
  second.op(Halt);
  Outcome r = headless(second);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");

  // Another title: this runtime takes it and goes on.
  AppletAssembly third;
  third.text(u"Checkers");
  third.callDrop("app_set_title", 1);
  writeLine(third, u"still here");
  third.op(Halt);
  r = headless(third);
  EXPECT_EQ(r.out, "still here\n");

  runner->kill();
  runner->waitForFinished();
}

TEST_F(Vnrun, OneShellPerUser) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(root.str()));
  QStringList args{"--root", QString::fromStdString(root.str())};
  QProcess first;
  first.setProcessEnvironment(env);
  first.start(VNRUN_PATH, args);
  ASSERT_TRUE(first.waitForStarted());
  std::string socket = root.file("vantic/shell");
  for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i) QThread::msleep(10);
  ASSERT_TRUE(std::filesystem::exists(socket));

  Outcome second = run(args, env);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(first.state(), QProcess::Running);  // the first shell stays
  first.kill();
  first.waitForFinished();
}

TEST_F(Vnrun, CommandLineHelpVersionAndMistakes) {
  Outcome r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Usage: vnrun"), std::string::npos);
  r = run({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("vnrun ", 0), 0u);
  r = run({"--bogus"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("unknown option --bogus"), std::string::npos);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  r = run({"--root", QString::fromStdString(root.str())}, env);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vantic
