// The in-process editor tests share one QApplication on the offscreen
// platform, with a throw-away HOME, device root and socket folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QTemporaryDir>

#include "platform/pooled_threads/pooled_threads_wait.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir home;
  QByteArray base = home.path().toLocal8Bit();
  ::setenv("HOME", base.constData(), 1);
  ::setenv("VANTIC_ROOT", (base + "/device").constData(), 1);
  ::setenv("XDG_RUNTIME_DIR", (base + "/run").constData(), 1);
  ::setenv("XDG_DATA_HOME", (base + "/data").constData(), 1);
  QDir().mkpath(home.path() + QStringLiteral("/run"));
  ::testing::InitGoogleTest(&argc, argv);
  vantic::PooledThreadsWait pooledThreads;  // goes after the application
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
