// The menu bar at the bottom of the device screen: 26 pixels high with one
// "File" drop-down button, whose menu is the applet menu (About, Console,
// Exit) or the shell menu (Remove, Refresh, Exit).
#pragma once

#include <QMenu>
#include <QWidget>

namespace vantic {

class MenuBarStrip : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { Applet, Shell };
  MenuBarStrip(Kind kind, QWidget* parent);

  // The drop-down menu of the File button.
  QMenu* fileMenu() const { return menu_; }
  // The action carrying this command, or null.
  QAction* actionFor(int32_t command) const;
  // Removes an item by command, or by position when `byPosition`; false when
  // there is no such item.
  bool removeItem(int32_t item, bool byPosition);
  // Inserts an item with the platform's menu flags before the item at
  // `position` (MF_BYPOSITION; past the end: at the end) or before the item
  // carrying the command `position`. MF_SEPARATOR makes a separator,
  // MF_GRAYED or MF_DISABLED a disabled item, MF_CHECKED a checked one;
  // pop-up sub-menus (MF_POPUP) are refused. False when refused or when
  // there is no such command.
  bool insertItem(uint32_t position, uint32_t flags, int32_t command, const QString& text);

 signals:
  void command(int32_t command);
  void menuClosed();

 private:
  QMenu* menu_;
};

}  // namespace vantic
