/*
 * Reads and writes the editor's settings through Registry, under the current user: plain values in
 * one section, and the recent files as values File1 to File4 in another. Each read falls back to
 * its default on any status but success, and view() also rejects numbers out of range.
 * withRecentFile orders the list most recent first before writeRecentFiles stores it.
 */
#include "editor/editor_settings.h"

#include "platform/registry.h"

namespace vantic::editor {
namespace {

constexpr std::u16string_view kSection = u"Software\\Vantic Development\\DEdarezi\\Initialization";
constexpr std::u16string_view kRecentSection = u"Software\\Vantic Development\\DEdarezi\\Recent File List";
constexpr RegistryRoot kRoot = RegistryRoot::CurrentUser;

// A view into the string's own UTF-16 storage; it holds only while the string lives unchanged, and
// each caller here passes it straight to a write.
std::u16string_view units(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
}

// A zero-based index becomes a one-based name: 0 gives "File1", 3 gives "File4".
std::u16string recentName(int index) { return u"File" + QString::number(index + 1).toStdU16String(); }

}  // namespace

int EditorSettings::readNumber(std::u16string_view name, int fallback) const {
  uint32_t value = 0;
  if (registry_.readNumber(kRoot, kSection, name, value) != RegistryStatus::kSuccess) return fallback;
  return int(value);
}

QString EditorSettings::readText(std::u16string_view name, const QString& fallback) const {
  std::u16string text;
  if (registry_.readText(kRoot, kSection, name, text) != RegistryStatus::kSuccess) return fallback;
  return QString::fromStdU16String(text);
}

void EditorSettings::writePreferences(bool autoSave, bool statusBar, const QString& helpPath) {
  registry_.writeNumber(kRoot, kSection, u"autosave", autoSave ? 1 : 0);
  registry_.writeText(kRoot, kSection, u"helppath", units(helpPath));
  registry_.writeNumber(kRoot, kSection, u"status", statusBar ? 1 : 0);
}

ViewSettings EditorSettings::view() const {
  ViewSettings defaults;
  ViewSettings view;
  view.fontName = readText(u"FontName", defaults.fontName);
  view.fontSize = readNumber(u"FontSize", defaults.fontSize);
  view.tabSize = readNumber(u"TabSize", defaults.tabSize);
  // A value no dialog could have written (hand-edited, say) falls back.
  if (view.fontSize < 1 || view.fontSize > 200) view.fontSize = defaults.fontSize;
  if (view.tabSize < 1 || view.tabSize > 32) view.tabSize = defaults.tabSize;
  if (view.fontName.isEmpty()) view.fontName = defaults.fontName;
  return view;
}

void EditorSettings::writeView(const ViewSettings& view) {
  registry_.writeText(kRoot, kSection, u"FontName", units(view.fontName));
  registry_.writeNumber(kRoot, kSection, u"FontSize", uint32_t(view.fontSize));
  registry_.writeNumber(kRoot, kSection, u"TabSize", uint32_t(view.tabSize));
}

QStringList EditorSettings::recentFiles() const {
  QStringList files;
  for (int i = 0; i < kRecentFiles; ++i) {
    std::u16string text;
    // An empty or unreadable value counts as absent, so the gap is skipped and later files move
    // up.
    if (registry_.readText(kRoot, kRecentSection, recentName(i), text) == RegistryStatus::kSuccess && !text.empty())
      files.append(QString::fromStdU16String(text));
  }
  return files;
}

void EditorSettings::writeRecentFiles(const QStringList& files) {
  for (int i = 0; i < kRecentFiles && i < files.size(); ++i)
    registry_.writeText(kRoot, kRecentSection, recentName(i), units(files[i]));
  RegistryKey key;
  if (registry_.openKey(Registry::rootKey(kRoot), kRecentSection, key) != RegistryStatus::kSuccess) return;
  // Values past the end of the list are deleted so a shorter list leaves nothing stale: with two
  // files, File3 and File4 go. If the key cannot be opened, only the writes above took place.
  for (int i = int(files.size()); i < kRecentFiles; ++i) registry_.deleteValue(key, recentName(i));
}

QStringList withRecentFile(QStringList list, const QString& path) {
  if (path.isEmpty()) return list;
  // [a,b,c,d] with c gives [c,a,b,d]; a new e gives [e,a,b,c] once the list is cut to four.
  list.removeAll(path);
  list.prepend(path);
  while (list.size() > EditorSettings::kRecentFiles) list.removeLast();
  return list;
}

}  // namespace vantic::editor
