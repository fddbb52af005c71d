// The editor's settings, kept in the device registry (the store vnreg and
// applets see) under HKEY_CURRENT_USER\Software\Vantic Development\DEdarezi:
// section "Initialization" for the values, "Recent File List" for the four
// most recent files.
#pragma once

#include <QString>
#include <QStringList>

namespace vantic {
class Registry;
}

namespace vantic::editor {

struct ViewSettings {
  QString fontName = QStringLiteral("Courier New");
  int fontSize = 10;
  int tabSize = 3;
};

class EditorSettings {
 public:
  static constexpr int kRecentFiles = 4;

  explicit EditorSettings(Registry& registry) : registry_(registry) {}

  // Read at start-up; written by the Preference dialog.
  bool autoSave() const { return readNumber(u"autosave", 1) != 0; }
  bool statusBar() const { return readNumber(u"status", 1) != 0; }
  void writePreferences(bool autoSave, bool statusBar, const QString& helpPath);

  // Read when the view is made, written when it goes.
  ViewSettings view() const;
  void writeView(const ViewSettings& view);

  // Most recent first; at most kRecentFiles.
  QStringList recentFiles() const;
  void writeRecentFiles(const QStringList& files);

 private:
  int readNumber(std::u16string_view name, int fallback) const;
  QString readText(std::u16string_view name, const QString& fallback) const;

  Registry& registry_;
};

// `path` put first in `list`, removed elsewhere, the list cut to its size.
QStringList withRecentFile(QStringList list, const QString& path);

}  // namespace vantic::editor
