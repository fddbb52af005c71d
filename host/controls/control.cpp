/*
 * Gives every control its shared base. The adapter is a QObject child of its widget, and
 * Control::of finds it again from the widget. It answers the text and enable messages and copies
 * text into a message's reply. notifyFocus attaches a filter object owned by the control, which
 * reports focus changes without consuming the events.
 */
#include "host/controls/control.h"

#include <QEvent>

#include "builtins/ui/control_messages.h"

namespace vantic {
namespace {

class FocusWatch : public QObject {
 public:
  FocusWatch(QObject* parent, std::function<void(bool)> changed) : QObject(parent), changed_(std::move(changed)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) changed_(true);
    if (event->type() == QEvent::FocusOut) changed_(false);
    // Returning false lets the widget still receive its focus events.
    return false;
  }

 private:
  std::function<void(bool)> changed_;
};

}  // namespace

Control::Control(QWidget* widget) : QObject(widget), widget_(widget) { setObjectName(QStringLiteral("control")); }

Control* Control::of(const QWidget* widget) {
  // Only direct children are searched, so the adapter of a nested widget is not returned for an
  // outer one.
  return widget ? widget->findChild<Control*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString Control::text() const { return widget_->windowTitle(); }
void Control::setText(const QString& text) { widget_->setWindowTitle(text); }

QString Control::textOf(const PlatformText* text) {
  return text ? QString::fromStdU16String(text->str()) : QString();
}

int32_t Control::readOut(const QString& text, const WindowMessage& message, uint32_t capacity) {
  if (!message.reply || capacity == 0) return 0;
  // For example, a 10-unit text with capacity 4 writes 3 units and returns 3. The INT32_MAX bound
  // keeps the count within the int32 result.
  qsizetype n = std::min<qsizetype>(text.size(), qsizetype(std::min<uint32_t>(capacity - 1, INT32_MAX)));
  *message.reply = text.left(n).toStdU16String();
  return int32_t(n);
}

int32_t Control::send(const WindowMessage& m) {
  switch (m.number) {
    case WM_SETTEXT: setText(textOf(m.lText)); return 1;
    // For WM_GETTEXT, wParam is the capacity of the reply, terminator included.
    case WM_GETTEXT: return readOut(text(), m, m.wParam);
    case WM_GETTEXTLENGTH: return int32_t(text().size());
    case WM_ENABLE: {
      bool was = widget_->isEnabled();
      widget_->setEnabled(m.wParam != 0);
      return was ? 0 : 1;  // non-zero when it was disabled before
    }
    default: return 0;
  }
}

void notifyFocus(Control& control, QWidget* watched, std::function<void(bool in)> changed) {
  watched->installEventFilter(new FocusWatch(&control, std::move(changed)));
}

}  // namespace vantic
