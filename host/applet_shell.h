// The applet shell: a list of the applets on the device in the main window.
// Activating entries starts a runtime for each; the menu removes an applet
// file or refreshes the list.
#pragma once

#include <QListWidget>
#include <QPointer>

#include "host/applet_catalog.h"

namespace vantic {

class DeviceFiles;
class DialogPresenter;
class MainWindow;
class WindowTable;
struct StartupOptions;

class AppletShell {
 public:
  AppletShell(MainWindow& window, WindowTable& windows, DialogPresenter& dialogs, const DeviceFiles& files,
              const StartupOptions& options);

  // HM_STARTSHELL: creates the list, fits it and fills it.
  void build();
  void refreshCatalog();
  // The shell's menu commands (Remove, Refresh, Exit).
  void command(int32_t command);
  // Starts a runtime for every selected entry.
  void startSelected();
  // Remove: the menu of applets, the "Delete File" question, the deletion.
  void remove();
  // Asks about entry `index` (none when out of range) and deletes it on yes.
  void confirmAndDelete(int32_t index);

  // The program started for an applet: this runtime's own program file.
  void setRuntimeProgram(const QString& program) { runtimeProgram_ = program; }

  const std::vector<CatalogEntry>& catalog() const { return catalog_; }
  QListWidget* list() const { return list_; }

 private:
  MainWindow& window_;
  WindowTable& windows_;
  DialogPresenter& dialogs_;
  const DeviceFiles& files_;
  const StartupOptions& options_;
  std::vector<CatalogEntry> catalog_;
  QPointer<QListWidget> list_;
  QString runtimeProgram_;
};

}  // namespace vantic
