/*
 * Builds a fixed-height strip holding one "File" tool button whose drop-down menu is filled from
 * one of two static tables, chosen by the kind. Each action carries its command number as its
 * data. Triggering an action emits command with that number, and hiding the menu emits menuClosed.
 * actionFor, removeItem and insertItem find and edit items at run time, either by command (read
 * back from the data) or by position in the menu's action list, which counts separators.
 */
#include "host/menu_bar.h"

#include <span>

#include <QHBoxLayout>
#include <QToolButton>

#include "builtins/ui/control_messages.h"
#include "builtins/ui/window_messages.h"
#include "host/state_records.h"

namespace vantic {
namespace {

// The constructor walks a table in order. A null label adds a separator, and that entry's command
// is not used.
struct MenuEntry {
  const char* label;  // null: separator
  int32_t command;
};

constexpr MenuEntry kAppletMenu[] = {{"About", kCommandAbout}, {"Console", kCommandConsole}, {nullptr, 0},
                                     {"Exit", kCommandExit}};
constexpr MenuEntry kShellMenu[] = {{"Remove", kCommandRemove}, {"Refresh", kCommandRefresh}, {nullptr, 0},
                                    {"Exit", kCommandExit}};

}  // namespace

MenuBarStrip::MenuBarStrip(Kind kind, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("menuBar"));
  setFixedHeight(kMenuBarHeight);
  setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  auto* button = new QToolButton(this);
  button->setText(tr("File"));
  button->setPopupMode(QToolButton::InstantPopup);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);  // keys stay with the screen
  // The button is the menu's parent and the strip is the button's parent, so menu_ stays valid as
  // long as the strip does.
  menu_ = new QMenu(button);
  button->setMenu(menu_);
  layout->addWidget(button);
  layout->addStretch();
  // Both tables have four entries, so either menu starts as three commands and one separator.
  for (const MenuEntry& e : kind == Kind::Applet ? std::span(kAppletMenu) : std::span(kShellMenu)) {
    if (!e.label) {
      menu_->addSeparator();
      continue;
    }
    QAction* action = menu_->addAction(tr(e.label));
    // The command is kept in the action's data so that the triggered signal and actionFor can map
    // an action back to its number.
    action->setData(e.command);
  }
  connect(menu_, &QMenu::triggered, this, [this](QAction* a) { emit command(a->data().toInt()); });
  connect(menu_, &QMenu::aboutToHide, this, &MenuBarStrip::menuClosed);
}

QAction* MenuBarStrip::actionFor(int32_t command) const {
  // Separators are skipped because their empty data would read as 0 and match command 0. With
  // duplicate commands, the first in menu order wins.
  for (QAction* a : menu_->actions())
    if (!a->isSeparator() && a->data().toInt() == command) return a;
  return nullptr;
}

bool MenuBarStrip::removeItem(int32_t item, bool byPosition) {
  QList<QAction*> actions = menu_->actions();
  QAction* target = nullptr;
  if (byPosition) {
    // The position counts separators too. On a four-item menu, 3 is the last item and 4 gives
    // false.
    if (item >= 0 && item < actions.size()) target = actions[item];
  } else {
    target = actionFor(item);
  }
  if (!target) return false;
  menu_->removeAction(target);
  // removeAction only detaches the action, so it is deleted here.
  delete target;
  return true;
}

bool MenuBarStrip::insertItem(uint32_t position, uint32_t flags, int32_t command, const QString& text) {
  if (flags & MF_POPUP) return false;
  QList<QAction*> actions = menu_->actions();
  QAction* before = nullptr;
  if (flags & MF_BYPOSITION) {
    // Past the end, before stays null and insertAction appends. On a four-item menu, position 9
    // adds the item last.
    if (position < uint32_t(actions.size())) before = actions[qsizetype(position)];
  } else if (!(before = actionFor(int32_t(position)))) {
    return false;
  }
  auto* action = new QAction(text, menu_);
  // A separator still gets the command as data, so actionFor skips it.
  action->setSeparator(flags & MF_SEPARATOR);
  action->setData(command);
  action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
  // Only a checked item is made checkable. Items inserted without MF_CHECKED cannot be checked.
  if (flags & MF_CHECKED) {
    action->setCheckable(true);
    action->setChecked(true);
  }
  menu_->insertAction(before, action);
  return true;
}

}  // namespace vantic
