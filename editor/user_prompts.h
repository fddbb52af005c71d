// Everything the editor asks the user in a modal way goes through one
// interface: message boxes, file dialogs, its own dialogs and pop-up menus.
// WindowPrompts shows them; the tests answer them from a script.
#pragma once

#include <QPoint>
#include <QString>

class QDialog;
class QMenu;
class QAction;
class QWidget;

namespace vantic::editor {

enum class Answer { Ok, Yes, No, Cancel };
enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Icon { None, Information, Warning, Stop };

struct FileRequest {
  bool save = false;
  QString filter;  // "Name (*.ext)|*.ext|..." pairs, as the commands give them
  QString title;   // empty: the dialog's own default
  QString defaultExtension;
};

class UserPrompts {
 public:
  virtual ~UserPrompts() = default;
  virtual Answer message(const QString& caption, const QString& text, Buttons buttons, Icon icon) = 0;
  // The chosen path, or empty when the user cancelled.
  virtual QString chooseFile(const FileRequest& request) = 0;
  // Runs a modal dialog of the editor; true when it was confirmed.
  virtual bool runDialog(QDialog& dialog) = 0;
  // Shows a pop-up menu at a global position; the chosen action or none.
  virtual QAction* runPopup(QMenu& menu, const QPoint& position) = 0;
};

class WindowPrompts : public UserPrompts {
 public:
  explicit WindowPrompts(QWidget* owner) : owner_(owner) {}
  void setStartFolder(const QString& folder) { startFolder_ = folder; }

  Answer message(const QString& caption, const QString& text, Buttons buttons, Icon icon) override;
  QString chooseFile(const FileRequest& request) override;
  bool runDialog(QDialog& dialog) override;
  QAction* runPopup(QMenu& menu, const QPoint& position) override;

 private:
  QWidget* owner_;
  QString startFolder_;
};

// "Name (*.ext)|*.ext|Other (*.*)|*.*|" as Qt's ";;"-separated filter list.
QString qtFileFilter(const QString& pipeFilter);

}  // namespace vantic::editor
