// Turns Qt input on a widget into the window messages applets see (key down
// and up, character, pen move, down, up and double tap) and hands them to
// the main window's procedure, naming the window they belong to. The widget
// then handles the input as usual.
#pragma once

#include <cstdint>

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vantic {

class MainWindow;

class InputForwarder : public QObject {
 public:
  // `owner` is the window the messages name; pen coordinates are relative
  // to it. For the client area `onlyOwnInput` keeps out input that one of
  // its children received first.
  InputForwarder(MainWindow& window, QWidget* owner, uint32_t handle, bool onlyOwnInput);

  // Watches the owner and every widget inside it.
  void watchAll();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool alreadyForwarded(const QEvent* event);
  void forwardMouse(QWidget* from, QEvent* event);
  void forwardKey(QEvent* event);

  MainWindow& window_;
  QPointer<QWidget> owner_;
  uint32_t handle_;
  bool onlyOwnInput_;
  const QEvent* lastEvent_ = nullptr;
  quint64 lastTimestamp_ = 0;
  QEvent::Type lastType_ = QEvent::None;
};

}  // namespace vantic
