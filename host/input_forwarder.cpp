/*
 * Translates Qt input on an owner widget and its children into window messages for
 * MainWindow::windowProc, tagged with the owner's handle. eventFilter sorts mouse and key events
 * to forwardMouse and forwardKey. Those map them to message codes and Win32-style parameters.
 * alreadyForwarded keeps an event that Qt passes up from child to parent from being sent twice.
 * watchAll must be called after construction. The filter never consumes an event.
 */
#include "host/input_forwarder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "builtins/ui/window_messages.h"
#include "host/key_codes.h"
#include "host/main_window.h"

namespace vantic {

// Parented to the owner, so Qt deletes the forwarder together with the owner widget.
InputForwarder::InputForwarder(MainWindow& window, QWidget* owner, uint32_t handle, bool onlyOwnInput)
    : QObject(owner), window_(window), owner_(owner), handle_(handle), onlyOwnInput_(onlyOwnInput) {}

void InputForwarder::watchAll() {
  owner_->installEventFilter(this);
  // Only children that exist at this call are filtered; widgets added later are not watched.
  for (QWidget* inner : owner_->findChildren<QWidget*>()) inner->installEventFilter(this);
}

// A control that ignores input passes the same event on to its parent; it
// is forwarded once.
bool InputForwarder::alreadyForwarded(const QEvent* event) {
  auto* input = static_cast<const QInputEvent*>(event);
  // When a child ignores an event, Qt hands the same event object to the parent's filter, so its
  // pointer, timestamp and type all match the previous call.
  if (event == lastEvent_ && input->timestamp() == lastTimestamp_ && event->type() == lastType_) return true;
  lastEvent_ = event;
  lastTimestamp_ = input->timestamp();
  lastType_ = event->type();
  return false;
}

bool InputForwarder::eventFilter(QObject* watched, QEvent* event) {
  auto* from = qobject_cast<QWidget*>(watched);
  // owner_ is a QPointer and becomes null once the owner is destroyed; from then on nothing is
  // forwarded.
  if (!from || !owner_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      forwardMouse(from, event);
      break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      forwardKey(event);
      break;
    default:
      break;
  }
  // Returning false lets the watched widget handle the event as usual.
  return false;
}

void InputForwarder::forwardMouse(QWidget* from, QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  // Maps the point from the receiving widget to owner coordinates: a press at (5,5) in a child
  // placed at (10,20) becomes (15,25).
  QPoint at = from->mapTo(owner_, mouse->position().toPoint());
  // Drops input received by a child, and input that reaches the owner over a child after being
  // passed up from it.
  if (onlyOwnInput_ && (from != owner_ || owner_->childAt(at))) return;
  int32_t message = 0;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (mouse->button() == Qt::LeftButton) message = WM_LBUTTONDOWN;
      break;
    case QEvent::MouseButtonRelease:
      if (mouse->button() == Qt::LeftButton) message = WM_LBUTTONUP;
      break;
    case QEvent::MouseButtonDblClick:
      if (mouse->button() == Qt::LeftButton) message = WM_LBUTTONDBLCLK;
      break;
    default:
      // Moves become WM_MOUSEMOVE only while the left button is held; hovering and other buttons
      // give no message.
      if (mouse->buttons() & Qt::LeftButton) message = WM_MOUSEMOVE;
      break;
  }
  // The duplicate check runs only for events that produce a message, so ignored events leave its
  // state alone.
  if (!message || alreadyForwarded(event)) return;
  // On a release Qt's buttons() no longer includes the released button, so WM_LBUTTONUP carries 0
  // and a press carries 1.
  uint32_t keys = (mouse->buttons() & Qt::LeftButton) ? 1u : 0u;
  window_.windowProc(handle_, message, keys, packPoint(at.x(), at.y()));
  // Now the focus the press gave may be told (event 4 comes before 8).
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) window_.releaseNotices();
}

void InputForwarder::forwardKey(QEvent* event) {
  auto* key = static_cast<QKeyEvent*>(event);
  if (onlyOwnInput_) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != owner_ && owner_->isAncestorOf(focus)) return;
  }
  if (alreadyForwarded(event)) return;
  uint8_t vk = virtualKeyOf(key->key(), key->modifiers());
  // Falls back to the platform's own key code when Qt does not know the key and the code fits in a
  // byte.
  if (!vk && key->key() == Qt::Key_unknown && key->nativeVirtualKey() < 0x100)
    vk = uint8_t(key->nativeVirtualKey());
  // Repeat count 1 in the low word and the scan code's low byte in bits 16–23: scan code 0x1E
  // gives 0x001E0001.
  int32_t lParam = int32_t(1u | ((key->nativeScanCode() & 0xFFu) << 16));
  if (event->type() == QEvent::KeyRelease) {
    if (key->isAutoRepeat()) return;  // a held key repeats its key-down only
    // Bits 30 and 31 mark the key as previously down and being released.
    if (vk) window_.windowProc(handle_, WM_KEYUP, vk, int32_t(uint32_t(lParam) | 0xC0000000u));
    return;
  }
  if (key->isAutoRepeat()) lParam = int32_t(uint32_t(lParam) | 0x40000000u);
  if (vk) window_.windowProc(handle_, WM_KEYDOWN, vk, lParam);
  // Sends one WM_CHAR per nonzero UTF-16 unit, even when no virtual key was found; a surrogate
  // pair gives two messages.
  for (QChar unit : key->text())
    if (unit.unicode() != 0) window_.windowProc(handle_, WM_CHAR, unit.unicode(), lParam);
}

}  // namespace vantic
