/*
 * Carries picture changes to the main window through the user-interface bridge.
 */
#include "host/surface_service.h"

#include "host/main_window.h"
#include "host/ui_bridge.h"

namespace vantic {

void SurfaceService::pictureChanged() {
  MainWindow* window = &window_;
  bridge_.post([window] { window->showPictureChanges(); });
}

}  // namespace vantic
