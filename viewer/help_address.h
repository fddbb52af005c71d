// The address the help viewer is started with: "file:" followed by a help
// file's path (a device path such as "\windows\vnhelp.htp", or a native
// path) and optionally "#" and an anchor.
#pragma once

#include <QString>
#include <QUrl>

namespace vantic {

class DeviceFiles;

struct HelpAddress {
  QString file;    // native path; empty when the address names no file
  QString anchor;  // empty: the top of the page

  // The file and anchor as a URL for the browser.
  QUrl url() const;
};

// Reads "file:PATH#ANCHOR" ("file:" in any case, and also a bare path).
// The anchor follows the last "#".
HelpAddress parseHelpAddress(const QString& address, const DeviceFiles& files);

}  // namespace vantic
