// The graphics tests run with a Qt application on the offscreen platform:
// text needs the font database.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/pooled_threads/pooled_threads_wait.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  vantic::PooledThreadsWait pooledThreads;  // goes after the application
  QGuiApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
