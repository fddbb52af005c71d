// Qt's pooled drawing threads have left the process when a program's
// PooledThreadsWait goes, after its application object.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include "platform/pooled_threads/pooled_threads_wait.h"

namespace {

// A screen-sized picture drawn through a clip that is not a rectangle, as
// the runtime's screen is when the console covers part of it: Qt spreads
// such a fill over its pooled threads.
void drawClippedPicture() {
  QImage screen(240, 320, QImage::Format_ARGB32_Premultiplied);
  QImage picture(240, 320, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&screen);
  QRegion visible(0, 0, 240, 320);
  visible -= QRegion(20, 200, 200, 100);
  painter.setClipRegion(visible);
  painter.drawImage(QRect(0, 0, 240, 320), picture, QRect(0, 0, 240, 320));
}

TEST(PooledThreadsWait, NoPooledThreadOutlivesTheApplication) {
  {
    vantic::PooledThreadsWait wait;
    int argc = 1;
    char name[] = "pooled_threads_test";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    drawClippedPicture();
    ASSERT_TRUE(vantic::pooledThreadLeft()) << "the clipped picture was expected to be drawn by pooled threads";
  }
  EXPECT_FALSE(vantic::pooledThreadLeft());
}

}  // namespace
