/*
 * Runs the document's file commands over text held in the view: dialogs and message boxes go
 * through UserPrompts, and device paths become native ones through the path rules. Whenever a path
 * is set or dropped, the recent-file list is written to EditorSettings at once and pathChanged is
 * emitted, so the window can refresh its title and menu. Commands that replace the text ask
 * saveIfModified first. A successful write clears the view document's modified flag, which is what
 * modified() reports.
 */
#include "editor/ce_doc.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "editor/ce_view.h"
#include "editor/editor_settings.h"
#include "editor/path_rules.h"
#include "editor/source_format.h"
#include "editor/texts.h"
#include "platform/device_files.h"

namespace vantic::editor {

// recent_ starts as a copy of the stored list. After that, the copy is changed first and then
// written back.
ceDoc::ceDoc(ceView& view, UserPrompts& prompts, EditorSettings& settings, const DeviceFiles& files)
    : view_(view), prompts_(prompts), settings_(settings), files_(files), recent_(settings.recentFiles()) {}

bool ceDoc::modified() const { return view_.document()->isModified(); }

QString ceDoc::title() const { return path_.isEmpty() ? Text::kUntitled : QFileInfo(path_).fileName(); }

// Each path the document takes goes through withRecentFile and is stored before the signal, so
// listeners already see the updated list.
void ceDoc::setPath(const QString& nativePath) {
  path_ = nativePath;
  recent_ = withRecentFile(recent_, nativePath);
  settings_.writeRecentFiles(recent_);
  emit pathChanged();
}

// Nothing is written and no signal is emitted when the path was not in the list.
void ceDoc::forgetRecentFile(const QString& path) {
  if (recent_.removeAll(path) == 0) return;
  settings_.writeRecentFiles(recent_);
  emit pathChanged();
}

// The all-files filter is appended after a '|' to whatever filter the command passes.
QString ceDoc::chooseFile(bool save, const QString& filter, const QString& title, const QString& extension) {
  QString chosen = prompts_.chooseFile({save, filter + QLatin1Char('|') + Text::kAllFilesFilter, title, extension});
  return chosen;
}

// A No answer is returned as No, and callers go on and drop the text. Only Cancel, or a failed
// save after Yes, stops them.
Answer ceDoc::saveIfModified() {
  if (!modified()) return Answer::Ok;
  Answer answer =
      prompts_.message(Text::kAppName, Text::kSaveChanges.arg(title()), Buttons::YesNoCancel, Icon::Warning);
  if (answer == Answer::Yes && !plainSave()) return Answer::Cancel;
  return answer;
}

// An untitled document goes through save(), which opens the save dialog.
bool ceDoc::plainSave() { return path_.isEmpty() ? save() : writeFile(path_, false); }

// The path is cleared without touching the recent list. The signal makes the title read "Untitled"
// again.
bool ceDoc::newDocument() {
  if (saveIfModified() == Answer::Cancel) return false;
  view_.setFileText(QString());
  path_.clear();
  emit pathChanged();
  return true;
}

void ceDoc::open() {
  saveIfModified();
  QString chosen = chooseFile(false, Text::kSourceFilter, QString(), QStringLiteral("vn"));
  if (!chosen.isEmpty()) openPath(chosen);
}

// Text and path change only after a successful read. On failure the document stays as it was, and
// the caller can drop the path from the recent list.
bool ceDoc::openPath(const QString& path) {
  QString native = nativeFilePath(files_, path);
  QString text, reason;
  if (!readFile(native, text, reason)) {
    prompts_.message(Text::kAppName, reason, Buttons::Ok, Icon::Warning);
    return false;
  }
  view_.setFileText(text);
  setPath(native);
  return true;
}

// A new name goes through savePathFor, while Save As uses nativeFilePath.
bool ceDoc::save() {
  if (!path_.isEmpty()) return writeFile(path_, false);
  QString chosen = chooseFile(true, Text::kSourceFilter, QStringLiteral("Save Source"), QStringLiteral("vn"));
  if (chosen.isEmpty()) return false;
  QString native = savePathFor(files_, chosen);
  if (!confirmOverwrite(native) || !writeFile(native, false)) return false;
  setPath(native);
  return true;
}

bool ceDoc::saveAs() {
  QString chosen = chooseFile(true, Text::kSourceFilter, QStringLiteral("Save Source As"), QStringLiteral("vn"));
  if (chosen.isEmpty()) return false;
  QString native = nativeFilePath(files_, chosen);
  if (!confirmOverwrite(native) || !writeFile(native, false)) return false;
  setPath(native);
  return true;
}

// Replaces the text but keeps the current path, so the next Save writes the imported text to the
// document's own file.
void ceDoc::importAscii() {
  QString chosen = chooseFile(false, Text::kTextFilter, QStringLiteral("Import ASCII"), QStringLiteral("txt"));
  if (chosen.isEmpty()) return;
  QString text, reason;
  if (!readFile(nativeFilePath(files_, chosen), text, reason)) {
    prompts_.message(Text::kAppName, reason, Buttons::Ok, Icon::Warning);
    return;
  }
  view_.setFileText(text);
}

// Writes with the ANSI encoding. The path is left as it was.
void ceDoc::exportAscii() {
  QString chosen =
      chooseFile(true, Text::kTextFilter, QStringLiteral("Export ASCII Format"), QStringLiteral("txt"));
  if (chosen.isEmpty()) return;
  QString native = nativeFilePath(files_, chosen);
  if (!confirmOverwrite(native) || !writeFile(native, true)) return;
  prompts_.message(Text::kAppName, Text::kExported.arg(native), Buttons::Ok, Icon::Information);
}

// Asks only when a file is already at that path. Any answer other than Yes refuses the write.
bool ceDoc::confirmOverwrite(const QString& nativePath) {
  if (!fileExistsForSave(nativePath)) return true;
  return prompts_.message(Text::kAppName, Text::kOverwrite.arg(nativePath), Buttons::YesNo, Icon::Stop) ==
         Answer::Yes;
}

// The modified flag is cleared only after commit succeeds, so a failed save still counts as
// unsaved.
bool ceDoc::writeFile(const QString& nativePath, bool ansi) {
  QString text = view_.fileText();
  QByteArray bytes = ansi ? encodeAnsi(text) : encodeSource(text);
  // Written beside and renamed over the file: a failed write leaves the old
  // file whole.
  QSaveFile file(nativePath);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    prompts_.message(Text::kAppName, Text::kCannotSave.arg(nativePath, file.errorString()), Buttons::Ok,
                     Icon::Warning);
    return false;
  }
  view_.document()->setModified(false);
  return true;
}

bool ceDoc::readFile(const QString& nativePath, QString& text, QString& reason) const {
  QFile file(nativePath);
  if (!file.open(QIODevice::ReadOnly)) {
    reason = Text::kCannotOpen.arg(nativePath, file.errorString());
    return false;
  }
  // A quick refusal before reading. Only a file over twice the limit plus two bytes is rejected
  // here; a smaller file can still decode to too many units, which is checked after decoding.
  if (file.size() > 2 * ceView::kMaxTextSize + 2) {
    reason = Text::kTooLarge.arg(nativePath);
    return false;
  }
  QByteArray bytes = file.readAll();
  if (file.error() != QFile::NoError) {
    reason = Text::kCannotOpen.arg(nativePath, file.errorString());
    return false;
  }
  text = decodeSource(bytes).text;
  if (text.size() > ceView::kMaxTextSize) {
    reason = Text::kTooLarge.arg(nativePath);
    return false;
  }
  return true;
}

}  // namespace vantic::editor
