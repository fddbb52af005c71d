// The help file: built and installed with the programs (vnhelp.htp in the
// data folder of install_layout.h), and read by the help viewer from the
// device root as "\windows\vnhelp.htp".
#pragma once

#include <string>

#include "platform/device_files.h"

namespace vantic {

enum class HelpFilePlacement {
  Placed,       // copied into the device's Windows folder
  UpToDate,     // the device's copy is as new as the bundled one, or newer
  NoBundled,    // no help file beside the programs
  CannotWrite,  // the copy failed; the device's file is as it was
};

// The help file that comes with the programs in `programFolder`; empty when
// there is none.
std::string bundledHelpFile(const std::string& programFolder);

// Puts the bundled help file into the device root's Windows folder when the
// device has none or an older one (by modification time). The copy is
// written beside the target and renamed over it, so a viewer never reads
// half a file, and it keeps the bundled file's time.
HelpFilePlacement placeHelpFile(const DeviceFiles& files, const std::string& programFolder);

}  // namespace vantic
