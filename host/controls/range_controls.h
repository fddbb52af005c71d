// Controls that hold a position in a range: "SCROLLBAR" (QScrollBar,
// horizontal or with SBS_VERT vertical) and the common controls
// "msctls_progress32" (QProgressBar), "msctls_trackbar32" (QSlider) and
// "msctls_updown32" (QSpinBox). None of them sends a notification that
// becomes an event: the applet reads their position.
#pragma once

#include <QAbstractSlider>
#include <QProgressBar>
#include <QSpinBox>

#include "host/controls/control.h"

namespace vantic {

class ScrollBarControl : public Control {
  Q_OBJECT
 public:
  static ScrollBarControl* create(QWidget* parent, uint32_t style);
  int32_t send(const WindowMessage& message) override;

 private:
  using Control::Control;
  QAbstractSlider* bar() const { return static_cast<QAbstractSlider*>(widget()); }
};

class ProgressControl : public Control {
  Q_OBJECT
 public:
  static ProgressControl* create(QWidget* parent, uint32_t style);
  int32_t send(const WindowMessage& message) override;

 private:
  using Control::Control;
  QProgressBar* bar() const { return static_cast<QProgressBar*>(widget()); }
  int32_t moveTo(int32_t position);
  int32_t step_ = 10;
};

class TrackbarControl : public Control {
  Q_OBJECT
 public:
  static TrackbarControl* create(QWidget* parent, uint32_t style);
  int32_t send(const WindowMessage& message) override;

 private:
  using Control::Control;
  QAbstractSlider* slider() const { return static_cast<QAbstractSlider*>(widget()); }
};

class UpDownControl : public Control {
  Q_OBJECT
 public:
  static UpDownControl* create(QWidget* parent, uint32_t style);
  int32_t send(const WindowMessage& message) override;

 private:
  using Control::Control;
  QSpinBox* spin() const { return static_cast<QSpinBox*>(widget()); }
  void setRange(int32_t minimum, int32_t maximum);
  // The range as the applet set it; the spin box holds it in order.
  int32_t minimum_ = 100, maximum_ = 0;
};

}  // namespace vantic
