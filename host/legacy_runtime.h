// Older applets (format versions 1976 to 2000) are handed to the older
// runtime program "vnshellv2" in the folder of vnrun.
#pragma once

#include <string>

#include <QString>

namespace vantic {

class DialogPresenter;

// Starts the older runtime with the applet path, or says why it cannot.
void handOverToLegacyRuntime(const QString& ownProgram, const std::string& appletPath, DialogPresenter& dialogs);

}  // namespace vantic
