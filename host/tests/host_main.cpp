// The in-process host tests share one QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>

#include "platform/pooled_threads/pooled_threads_wait.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  vantic::PooledThreadsWait pooledThreads;  // goes after the application
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
