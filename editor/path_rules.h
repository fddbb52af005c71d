// The rules that turn one path into another: the name Save gives a file the
// user chose, and the applet a source builds into.
//
// Both rules look for a '.' anywhere in the path, directories included. A
// file under the device root is judged by its device path ("\My
// Documents\game"), so that the folders above the root (such as
// ~/.local/share) cannot change the result.
#pragma once

#include <QString>

namespace vantic {
class DeviceFiles;
}

namespace vantic::editor {

// Save's naming of a chosen path, on the path as the device sees it: a
// leading "\\" loses one "\"; a trailing "." gets "vn"; a path without any
// "." gets ".vn".
QString savePathRule(QString path);
// The applet path rule: the text before the last '.', then ".app"; ".app"
// appended when there is no '.'; empty stays empty.
QString appletPathRule(const QString& source);

// A native or device path as a native path of this machine.
QString nativeFilePath(const DeviceFiles& files, const QString& path);

// The rules above applied to a native path: under the device root through
// its device path, elsewhere to the native path itself.
QString savePathFor(const DeviceFiles& files, const QString& chosen);
QString appletPathFor(const DeviceFiles& files, const QString& source);

// A file exists for the save rules unless it is missing or a folder.
bool fileExistsForSave(const QString& nativePath);

}  // namespace vantic::editor
