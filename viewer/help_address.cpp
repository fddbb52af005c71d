/*
 * Turns a viewer address into a native file path and an anchor, and back into a file URL for the
 * browser.
 */
#include "viewer/help_address.h"

#include "platform/device_files.h"

namespace vantic {

QUrl HelpAddress::url() const {
  QUrl url = QUrl::fromLocalFile(file);
  if (!anchor.isEmpty()) url.setFragment(anchor);
  return url;
}

HelpAddress parseHelpAddress(const QString& address, const DeviceFiles& files) {
  QString rest = address.trimmed();
  // The prefix is dropped in any case; a bare path passes through unchanged.
  if (rest.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) rest = rest.mid(5);
  HelpAddress help;
  // The last "#" splits: "a#b#c" gives file "a#b" and anchor "c".
  qsizetype hash = rest.lastIndexOf(u'#');
  if (hash >= 0) {
    help.anchor = rest.mid(hash + 1);
    rest = rest.left(hash);
  }
  // An address of only "#x" keeps an empty file, which callers treat as no file.
  if (!rest.isEmpty()) {
    std::u16string path = rest.toStdU16String();
    help.file = QString::fromStdString(files.nativePath(std::u16string_view(path)));
  }
  return help;
}

}  // namespace vantic
