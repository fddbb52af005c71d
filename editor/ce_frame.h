// ceFrame: the editor's main window. It carries the menus, the command bar
// and the two-part status bar, routes every command to the document or the
// view, and owns the build state: Build, Run, Multifile Mode, the function
// list and Function Help.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QMainWindow>

#include "editor/editor_settings.h"

class QLabel;
class QMenu;

namespace vantic {
class DeviceFiles;
}

namespace vantic::editor {

class CompilerBinding;
class UserPrompts;
class ceDoc;
class ceView;

// What the application keeps besides the view's settings: read from the
// settings at start-up, changed by the Preference dialog.
struct AppPreferences {
  bool autoSave = true;
  bool statusBar = true;
  QString helpPath;
};

class ceFrame : public QMainWindow {
  Q_OBJECT

 public:
  // `prompts` answers the modal questions; none: real dialogs on this window.
  ceFrame(CompilerBinding& compiler, EditorSettings& settings, const DeviceFiles& files,
          std::unique_ptr<UserPrompts> prompts = nullptr);
  ~ceFrame() override;

  ceView& view() const { return *view_; }
  ceDoc& doc() const { return *doc_; }
  UserPrompts& prompts() const { return *prompts_; }
  const AppPreferences& preferences() const { return preferences_; }
  // The action of a command identifier, or none.
  QAction* action(int command) const;

  // The status bar's two parts.
  void showMessage(const QString& text);
  QString messageText() const;
  QString lineText() const;

  // The commands of the frame.
  bool build();
  bool run();
  void toggleMultifileMode();
  bool multifileMode() const { return multifile_; }
  const QString& mainFile() const { return mainFile_; }
  void showFunctionList();
  void functionHelp();
  void showDocumentation();
  void showAbout();
  void editPreferences();
  void gotoLine();
  void find();
  void findNext();
  void replace();
  // An entry of the recent-file list: opens it as Open does, without the
  // dialog; a file that cannot be opened leaves the list.
  void openRecent(const QString& path);
  // The recent-file items of the File menu, in order.
  QList<QAction*> recentFileItems() const { return recentActions_; }

  // How the help viewer is started (by default vnhelp).
  void setHelpLauncher(std::function<qint64(const QString&)> launcher) { helpLauncher_ = std::move(launcher); }

  // The steps Build and Run share; true when the applet was built.
  bool buildSteps(bool runAfterwards);
  bool building() const { return building_; }
  // Enables and disables the commands by the text, the picked word and the
  // building flag.
  void refreshCommandStates();

 signals:
  // A built applet was handed to vnrun (process number, 0 when it could
  // not be started).
  void appletStarted(qint64 process);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createMenus();
  void createCommandBar();
  void createStatusBar();
  void addCommand(QMenu* menu, int command, const QString& text);
  void connectCommands();
  void refreshTitle();
  void refreshRecentFiles();
  void reportBuildError();

  CompilerBinding& compiler_;
  EditorSettings& settings_;
  const DeviceFiles& files_;
  std::unique_ptr<UserPrompts> prompts_;
  AppPreferences preferences_;
  ceView* view_;
  std::unique_ptr<ceDoc> doc_;
  std::map<int, QAction*> actions_;
  QMenu* fileMenu_ = nullptr;
  QAction* recentPlaceholder_ = nullptr;
  QList<QAction*> recentActions_;
  QLabel* lineLabel_ = nullptr;
  QLabel* messageLabel_ = nullptr;
  std::function<qint64(const QString&)> helpLauncher_;
  bool building_ = false;
  bool multifile_ = false;
  QString mainFile_;
};

}  // namespace vantic::editor
