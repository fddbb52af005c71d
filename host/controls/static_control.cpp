#include "host/controls/static_control.h"

#include <QMouseEvent>

#include "builtins/ui/control_messages.h"

namespace vantic {

StaticControl* StaticControl::create(QWidget* parent, uint32_t style, const QString& text) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  Qt::Alignment horizontal = (style & 0x3) == SS_RIGHT ? Qt::AlignRight
                             : (style & 0x3) == SS_CENTER ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
  label->setAlignment(horizontal | Qt::AlignTop);
  label->setFrameShape((style & WS_BORDER) ? QFrame::Box : QFrame::NoFrame);
  label->setText(text);
  return new StaticControl(label, style & SS_NOTIFY);
}

StaticControl::StaticControl(QLabel* label, bool notifies) : Control(label), label_(label) {
  if (notifies) label_->installEventFilter(this);
}

bool StaticControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    notify(STN_CLICKED);
  return false;
}

}  // namespace vantic
