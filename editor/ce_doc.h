// ceDoc: the one source document. Its text lives in the view; the document
// knows its path and carries the commands that read and write files: New,
// Open, Save, Save As, Import ASCII and Export ASCII, the save-if-modified
// question and the recent-file list.
#pragma once

#include <QObject>
#include <QStringList>

#include "editor/user_prompts.h"

namespace vantic {
class DeviceFiles;
}

namespace vantic::editor {

class ceView;
class EditorSettings;

class ceDoc : public QObject {
  Q_OBJECT

 public:
  ceDoc(ceView& view, UserPrompts& prompts, EditorSettings& settings, const DeviceFiles& files);

  // The native path of the document's file; empty while untitled.
  const QString& path() const { return path_; }
  bool modified() const;
  // The file name, or "Untitled".
  QString title() const;
  const QStringList& recentFiles() const { return recent_; }

  // New: after the save question (Cancel stops it) an empty, untitled text.
  bool newDocument();
  // Open: the save question (its answer does not stop it), then a file.
  void open();
  // Opens a native or device path as Open does after its dialog; false (and
  // the document as it was) when it cannot be read.
  bool openPath(const QString& path);
  // Drops a path from the recent-file list (a file that could not be opened).
  void forgetRecentFile(const QString& path);
  // Save: to the document's path, or by the naming rules after a dialog.
  bool save();
  bool saveAs();
  void importAscii();
  void exportAscii();

  // The framework's question before the text is dropped: Yes saves (Cancel
  // when that fails), No goes on. Ok when the text was not modified.
  Answer saveIfModified();
  // Writes the document to its path, or asks for one when it has none.
  bool plainSave();

  // Reads a file by the reading rules into `text`; false with a reason.
  bool readFile(const QString& nativePath, QString& text, QString& reason) const;

 signals:
  void pathChanged();

 private:
  bool writeFile(const QString& nativePath, bool ansi);
  bool confirmOverwrite(const QString& nativePath);
  void setPath(const QString& nativePath);
  QString chooseFile(bool save, const QString& filter, const QString& title, const QString& extension);

  ceView& view_;
  UserPrompts& prompts_;
  EditorSettings& settings_;
  const DeviceFiles& files_;
  QString path_;
  QStringList recent_;
};

}  // namespace vantic::editor
