/*
 * Turns a path the user chose into the name Save writes, and a source path into its applet path;
 * it also resolves native or device paths to native ones. savePathFor and appletPathFor pass a
 * native path to throughDevicePath, which asks DeviceFiles for that file's device path. When there
 * is one, the rule runs on the device path and nativeFilePath maps the result back; otherwise the
 * rule runs on the native path itself.
 */
#include "editor/path_rules.h"

#include <QDir>
#include <QFileInfo>

#include "platform/device_files.h"

namespace vantic::editor {
namespace {

std::u16string_view units(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
}

// Applies `rule` to the device path of a file under the root, else to the path.
template <typename Rule>
QString throughDevicePath(const DeviceFiles& files, const QString& path, Rule rule) {
  if (path.isEmpty()) return rule(path);
  QString native = nativeFilePath(files, path);
  std::u16string device = files.devicePath(QFile::encodeName(native).toStdString());
  if (device.empty()) return rule(native);
  // The rule's output is still a device path, such as \My Documents\game becoming \My
  // Documents\game.vn, so it goes back through nativeFilePath to reach the native file.
  return nativeFilePath(files, rule(QString::fromStdU16String(device)));
}

}  // namespace

QString savePathRule(QString path) {
  if (path.startsWith(QLatin1String("\\\\"))) path.remove(0, 1);
  // The two checks run in turn: "level." becomes "level.vn", which now holds a '.', so the next
  // check adds nothing; "game" becomes "game.vn".
  if (path.endsWith(QLatin1Char('.'))) path += QLatin1String("vn");
  if (!path.contains(QLatin1Char('.'))) path += QLatin1String(".vn");
  return path;
}

QString appletPathRule(const QString& source) {
  qsizetype dot = source.lastIndexOf(QLatin1Char('.'));
  // Only the last '.' counts: "a.b.vn" becomes "a.b.app".
  if (dot >= 0) return source.left(dot) + QLatin1String(".app");
  return source.isEmpty() ? QString() : source + QLatin1String(".app");
}

QString nativeFilePath(const DeviceFiles& files, const QString& path) {
  if (path.isEmpty()) return {};
  if (path.startsWith(QLatin1Char('/'))) return QDir::cleanPath(path);
  if (path.startsWith(QLatin1Char('\\')))
    return QDir::cleanPath(QFile::decodeName(QByteArray::fromStdString(files.nativePath(units(path)))));
  // A relative path is resolved against the process's current folder.
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString savePathFor(const DeviceFiles& files, const QString& chosen) {
  // The double backslash is a device-path form: look at it before resolving.
  QString path = chosen.startsWith(QLatin1String("\\\\")) ? chosen.mid(1) : chosen;
  return throughDevicePath(files, path, savePathRule);
}

QString appletPathFor(const DeviceFiles& files, const QString& source) {
  return throughDevicePath(files, source, appletPathRule);
}

bool fileExistsForSave(const QString& nativePath) {
  QFileInfo info(nativePath);
  return info.exists() && !info.isDir();
}

}  // namespace vantic::editor
