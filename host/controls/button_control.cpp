/*
 * Builds the BUTTON control's widget from the style's type bits and answers the button messages
 * over it. create picks a check box, radio button, group box or push button. For every kind but
 * the group box, the adapter holds the same widget a second time as its QAbstractButton, which
 * drives BN_CLICKED and the check state. Automatic check boxes and radio buttons advance their own
 * state through PlatformCheck; the other kinds keep whatever state the applet sets with
 * BM_SETCHECK.
 */
#include "host/controls/button_control.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "builtins/ui/control_messages.h"

namespace vantic {
namespace {

// A check box or radio button whose click changes its state only when its
// kind is automatic, in the platform's order: unchecked, checked,
// indeterminate (three-state boxes), unchecked.
template <class Base>
class PlatformCheck : public Base {
 public:
  PlatformCheck(const QString& text, QWidget* parent, bool automatic) : Base(text, parent), automatic_(automatic) {}

 protected:
  // Qt calls this on a click to move the check state. A non-automatic button returns at once, so
  // only BM_SETCHECK changes its state.
  void nextCheckState() override {
    if (!automatic_) return;
    if constexpr (std::is_same_v<Base, QCheckBox>) {
      if (this->isTristate()) {
        // Qt numbers Unchecked, PartiallyChecked and Checked as 0, 1 and 2. Indexing by the
        // current state therefore gives unchecked to checked, partial to unchecked, and checked to
        // partial.
        static constexpr Qt::CheckState kNext[] = {Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked};
        this->setCheckState(kNext[int(this->checkState())]);  // indexed by Unchecked, Partially, Checked
        return;
      }
      // A two-state box uses Qt's own toggle.
      Base::nextCheckState();
    } else {
      // A radio button is checked by a tap, never unchecked (also when it
      // is the only one of its group).
      if (!this->isChecked()) this->setChecked(true);
    }
  }

 private:
  bool automatic_;
};

}  // namespace

ButtonControl* ButtonControl::create(QWidget* parent, uint32_t style, const QString& text) {
  // Only the type bits choose the widget. Any type not listed here becomes a push button.
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
      uint32_t kind = style & BS_TYPEMASK;
      // For example, BS_AUTO3STATE gives an automatic three-state box, while BS_3STATE gives a
      // three-state box that the applet must advance.
      auto* box = new PlatformCheck<QCheckBox>(text, parent, kind == BS_AUTOCHECKBOX || kind == BS_AUTO3STATE);
      box->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
      return new ButtonControl(box, box);
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
      bool automatic = (style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
      auto* radio = new PlatformCheck<QRadioButton>(text, parent, automatic);
      // Only automatic radio buttons are auto-exclusive, so checking one clears its siblings.
      // Plain ones leave the group as the applet sets it.
      radio->setAutoExclusive(automatic);
      return new ButtonControl(radio, radio);
    }
    case BS_GROUPBOX: {
      auto* group = new QGroupBox(text, parent);
      // A group box takes no focus and has no button, so it sends no BN_CLICKED and reads as
      // unchecked.
      group->setFocusPolicy(Qt::NoFocus);
      return new ButtonControl(group, nullptr);
    }
    default: {
      auto* push = new QPushButton(text, parent);
      // Only BS_DEFPUSHBUTTON marks the default button.
      push->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
      return new ButtonControl(push, push);
    }
  }
}

ButtonControl::ButtonControl(QWidget* widget, QAbstractButton* button) : Control(widget), button_(button) {
  // clicked fires for user clicks and for BM_CLICK's click(), but not for setChecked, so
  // BM_SETCHECK sends no notification.
  if (button_) connect(button_, &QAbstractButton::clicked, this, [this] { notify(BN_CLICKED); });
}

QString ButtonControl::text() const {
  if (button_) return button_->text();
  // Without a button the widget is the group box made by create, and its text is the title.
  return static_cast<QGroupBox*>(widget())->title();
}

void ButtonControl::setText(const QString& text) {
  if (button_) button_->setText(text);
  else static_cast<QGroupBox*>(widget())->setTitle(text);
}

int32_t ButtonControl::checkState() const {
  // Check boxes map all three Qt states. Other buttons read as checked only when they are
  // checkable and checked, so a push button, which create leaves uncheckable, reads as unchecked.
  if (auto* box = qobject_cast<QCheckBox*>(button_)) {
    switch (box->checkState()) {
      case Qt::Checked: return BST_CHECKED;
      case Qt::PartiallyChecked: return BST_INDETERMINATE;
      default: return BST_UNCHECKED;
    }
  }
  return button_ && button_->isCheckable() && button_->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void ButtonControl::setCheckState(int32_t state) {
  if (auto* box = qobject_cast<QCheckBox*>(button_)) {
    // BST_INDETERMINATE gives the partial state only on a three-state box. On a two-state box, it
    // and any other value except BST_UNCHECKED check the box.
    if (state == BST_INDETERMINATE && box->isTristate()) box->setCheckState(Qt::PartiallyChecked);
    else box->setCheckState(state == BST_UNCHECKED ? Qt::Unchecked : Qt::Checked);
    return;
  }
  if (auto* radio = qobject_cast<QRadioButton*>(button_)) {
    // Setting one radio button's state leaves the others alone, and an
    // automatic one may be unchecked too.
    bool exclusive = radio->autoExclusive();
    radio->setAutoExclusive(false);
    radio->setChecked(state != BST_UNCHECKED);
    // Exclusivity goes back to its former value, so later user clicks on an automatic button still
    // clear its siblings.
    radio->setAutoExclusive(exclusive);
  }
}

int32_t ButtonControl::send(const WindowMessage& m) {
  switch (m.number) {
    case BM_GETCHECK: return checkState();
    case BM_SETCHECK: setCheckState(int32_t(m.wParam)); return 0;
    case BM_GETSTATE: {
      int32_t state = checkState();
      // The result joins the check state with the pushed and focus bits. For example, a checked
      // box held down gives BST_CHECKED | BST_PUSHED.
      if (button_ && button_->isDown()) state |= BST_PUSHED;
      if (widget()->hasFocus()) state |= BST_FOCUS;
      return state;
    }
    case BM_SETSTATE:
      // This only shows the button as pressed or released; it does not click it or notify.
      if (button_) button_->setDown(m.wParam != 0);
      return 0;
    case BM_CLICK:
      // A disabled button ignores BM_CLICK, and a group box has nothing to click. click() notifies
      // BN_CLICKED through the connection and, for automatic kinds, advances the state.
      if (button_ && button_->isEnabled()) button_->click();
      return 0;
    default: return Control::send(m);
  }
}

}  // namespace vantic
