/*
 * Implements the window-backed prompts. Each call builds a Qt modal dialog or menu parented to
 * owner_, runs it with exec(), and maps the outcome back to the editor's own enums or values.
 * chooseFile remembers the folder of each accepted choice in startFolder_, so the next file dialog
 * opens there.
 */
#include "editor/user_prompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

namespace vantic::editor {

QString qtFileFilter(const QString& pipeFilter) {
  QStringList parts = pipeFilter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  QStringList filters;
  // Keeps the even-indexed entries, which are the display names, and drops the pattern after each
  // one; a trailing name without a pattern is dropped too. For example, "Text (*.txt)|*.txt|All
  // (*.*)|*.*|" gives "Text (*.txt);;All (*.*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) filters.append(parts[i]);
  return filters.join(QLatin1String(";;"));
}

Answer WindowPrompts::message(const QString& caption, const QString& text, Buttons buttons, Icon icon) {
  static constexpr QMessageBox::Icon kIcons[] = {QMessageBox::NoIcon, QMessageBox::Information,
                                                  QMessageBox::Warning, QMessageBox::Critical};
  // kIcons is indexed by the Icon enum's order, so None, Information, Warning and Stop map in that
  // sequence.
  QMessageBox box(kIcons[int(icon)], caption, text, QMessageBox::NoButton, owner_);
  switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    // Any result other than the three handled buttons becomes Cancel.
    default: return Answer::Cancel;
  }
}

QString WindowPrompts::chooseFile(const FileRequest& request) {
  QFileDialog dialog(owner_, request.title, startFolder_, qtFileFilter(request.filter));
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The editor asks its own overwrite question.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDefaultSuffix(request.defaultExtension);
  // A cancelled dialog and an accepted one with no selection both return an empty string, as the
  // interface promises.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // Updated only after acceptance, so a cancelled dialog keeps the previous start folder.
  startFolder_ = dialog.directory().absolutePath();
  return dialog.selectedFiles().first();
}

bool WindowPrompts::runDialog(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

QAction* WindowPrompts::runPopup(QMenu& menu, const QPoint& position) { return menu.exec(position); }

}  // namespace vantic::editor
