/*
 * Translates the platform's scroll bar, progress bar, trackbar and up-down messages onto Qt's
 * QScrollBar, QProgressBar, QSlider and QSpinBox, each reached by casting the widget the Control
 * base holds. The helpers split a 32-bit parameter into 16-bit halves, signed or unsigned, as each
 * message packs its range or position, and makeLong packs two values back into the low and high
 * halves. Setters whose answer is the old position or range read it before writing.
 */
#include "host/controls/range_controls.h"

#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <utility>

#include "builtins/ui/control_messages.h"

namespace vantic {
namespace {

// low16 and high16 sign-extend: 0xFFFF0005 gives 5 and -1, while the unsigned forms give 5 and
// 65535.
int32_t low16(int32_t v) { return int16_t(uint32_t(v) & 0xFFFF); }
int32_t high16(int32_t v) { return int16_t(uint32_t(v) >> 16); }
int32_t lowUnsigned(int32_t v) { return int32_t(uint32_t(v) & 0xFFFF); }
int32_t highUnsigned(int32_t v) { return int32_t(uint32_t(v) >> 16); }

// Sets the position and answers the one it replaces.
int32_t replacePosition(QAbstractSlider* slider, int32_t position) {
  int32_t previous = slider->value();
  slider->setValue(position);
  return previous;
}

}  // namespace

// --- scroll bar ----------------------------------------------------------------

ScrollBarControl* ScrollBarControl::create(QWidget* parent, uint32_t style) {
  auto* bar = new QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
  bar->setRange(0, 0);  // a scroll bar control starts with an empty range
  bar->setSingleStep(1);
  bar->setPageStep(1);
  return new ScrollBarControl(bar);
}

int32_t ScrollBarControl::send(const WindowMessage& m) {
  switch (m.number) {
    // The slider clamps to its range, so before any SBM_SETRANGE the range is 0..0 and a set
    // position stays 0.
    case SBM_SETPOS: return replacePosition(bar(), int32_t(m.wParam));
    case SBM_GETPOS: return bar()->value();
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      // The old position is taken first because a new range can clamp the value.
      int32_t previous = bar()->value();
      bar()->setRange(int32_t(m.wParam), m.lParam);
      return previous;
    }
    // The platform writes the two ends through pointers; here they come
    // back together, the minimum in the low word and the maximum in the high.
    case SBM_GETRANGE: return makeLong(bar()->minimum(), bar()->maximum());
    default: return Control::send(m);
  }
}

// --- progress bar --------------------------------------------------------------

ProgressControl* ProgressControl::create(QWidget* parent, uint32_t) {
  auto* bar = new QProgressBar(parent);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  return new ProgressControl(bar);
}

int32_t ProgressControl::moveTo(int32_t position) {
  int32_t previous = bar()->value();
  // Clamped here so an out-of-range position lands at the nearest end: 150 on 0..100 becomes 100.
  bar()->setValue(std::clamp(position, bar()->minimum(), bar()->maximum()));
  return previous;
}

int32_t ProgressControl::send(const WindowMessage& m) {
  // Packed before the switch so both range setters can answer the range they replace.
  int32_t previousRange = makeLong(bar()->minimum(), bar()->maximum());
  switch (m.number) {
    // Unsigned halves, low word the minimum: an lParam of 0x00C80000 sets 0..200.
    case PBM_SETRANGE: bar()->setRange(lowUnsigned(m.lParam), highUnsigned(m.lParam)); return previousRange;
    case PBM_SETRANGE32: bar()->setRange(int32_t(m.wParam), m.lParam); return previousRange;
    // A nonzero wParam asks for the low limit, zero for the high one.
    case PBM_GETRANGE: return m.wParam ? bar()->minimum() : bar()->maximum();
    case PBM_SETPOS: return moveTo(int32_t(m.wParam));
    case PBM_DELTAPOS: return moveTo(bar()->value() + int32_t(m.wParam));
    case PBM_GETPOS: return bar()->value();
    // Answers the old step; a control starts with a step of 10.
    case PBM_SETSTEP: return std::exchange(step_, int32_t(m.wParam));
    case PBM_STEPIT: {
      // Past the end the bar starts again from the beginning.
      int32_t next = bar()->value() + step_;
      // With range 0..100 and step 10, a bar at 95 would reach 105, so it goes to 0; a bar at 90
      // moves to 100.
      if (next > bar()->maximum()) next = bar()->minimum();
      return moveTo(next);
    }
    default: return Control::send(m);
  }
}

// --- trackbar ------------------------------------------------------------------

TrackbarControl* TrackbarControl::create(QWidget* parent, uint32_t style) {
  auto* slider = new QSlider((style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
  slider->setRange(0, 100);
  return new TrackbarControl(slider);
}

int32_t TrackbarControl::send(const WindowMessage& m) {
  switch (m.number) {
    case TBM_GETPOS: return slider()->value();
    case TBM_GETRANGEMIN: return slider()->minimum();
    case TBM_GETRANGEMAX: return slider()->maximum();
    case TBM_SETPOS: slider()->setValue(m.lParam); return 0;
    // Signed halves, low word the minimum and high word the maximum.
    case TBM_SETRANGE: slider()->setRange(low16(m.lParam), high16(m.lParam)); return 0;
    case TBM_SETRANGEMIN: slider()->setMinimum(m.lParam); return 0;
    case TBM_SETRANGEMAX: slider()->setMaximum(m.lParam); return 0;
    default: return Control::send(m);
  }
}

// --- up-down -------------------------------------------------------------------

UpDownControl* UpDownControl::create(QWidget* parent, uint32_t) {
  auto* spin = new QSpinBox(parent);
  auto* control = new UpDownControl(spin);
  control->setRange(100, 0);  // the platform's initial range: 100 down to 0
  spin->setValue(0);
  return control;
}

void UpDownControl::setRange(int32_t minimum, int32_t maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  // minimum_ and maximum_ keep the applet's order, while the spin box needs the smaller end first:
  // a range of 100 to 0 gives the box 0..100.
  spin()->setRange(std::min(minimum, maximum), std::max(minimum, maximum));
}

int32_t UpDownControl::send(const WindowMessage& m) {
  switch (m.number) {
    // This message packs the maximum in the low word and the minimum in the high word, so the
    // halves are swapped here.
    case UDM_SETRANGE: setRange(high16(m.lParam), low16(m.lParam)); return 0;
    case UDM_SETRANGE32: setRange(int32_t(m.wParam), m.lParam); return 0;
    // Packed the same way UDM_SETRANGE takes it, maximum low and minimum high, from the order the
    // applet gave.
    case UDM_GETRANGE: return makeLong(maximum_, minimum_);
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      int32_t previous = spin()->value();
      // UDM_SETPOS uses only the signed low word of lParam; UDM_SETPOS32 takes all 32 bits.
      spin()->setValue(m.number == UDM_SETPOS ? low16(m.lParam) : m.lParam);
      return previous;
    }
    case UDM_GETPOS: return makeLong(spin()->value(), 0);  // high word 0: no error
    case UDM_GETPOS32: return spin()->value();
    default: return Control::send(m);
  }
}

}  // namespace vantic
