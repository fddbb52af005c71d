/*
 * Finds the older runtime "vnshellv2" in this program's folder and starts it, detached, with the
 * applet path as its only argument; otherwise a notice says why it cannot.
 */
#include "host/legacy_runtime.h"

#include <QFileInfo>
#include <QProcess>

#include "host/dialogs.h"

#ifndef VANTIC_INSTALLER_ADDRESS
// Joined to the notice text as adjacent literals, so any definition must be a string literal.
#define VANTIC_INSTALLER_ADDRESS "the Vantic project's download page"
#endif

namespace vantic {

void handOverToLegacyRuntime(const QString& ownProgram, const std::string& appletPath, DialogPresenter& dialogs) {
  QString folder = QFileInfo(ownProgram).path();
  QString legacy = folder + QStringLiteral("/vnshellv2");
  QFileInfo info(legacy);
  // A folder with that name counts as missing.
  if (!info.exists() || info.isDir()) {
    dialogs.notice(u"Go get the Vantic runtime installer from " VANTIC_INSTALLER_ADDRESS,
                   u"Cannot find Vanticv2.exe runtime", nullptr);
    return;
  }
  // Names that differ only in case count as this very program.
  if (legacy.compare(ownProgram, Qt::CaseInsensitive) == 0) {
    dialogs.notice(u"Vanticv3 runtime cannot be renamed to be VantcV2 runtime", u"Error", nullptr);
    return;
  }
  QProcess::startDetached(legacy, {QString::fromStdString(appletPath)});
}

}  // namespace vantic
