// The editor's start-up: the command line, the single-instance rule, the
// settings, the document, the main window and the compiler component, in
// that order; then the switches' Build or Run.
#pragma once

#include <memory>

#include <QStringList>

#include "editor/command_line.h"
#include "editor/compiler_binding.h"
#include "editor/editor_settings.h"
#include "editor/user_prompts.h"
#include "platform/device_files.h"
#include "platform/registry.h"

namespace vantic::editor {

class InstanceGuard;
class ceFrame;

class EditorApplication {
 public:
  // `componentFolder`: where to look for the compiler component (this
  // program's folder). `prompts`: none for real dialogs.
  EditorApplication(const QStringList& arguments, const QString& componentFolder,
                    std::unique_ptr<UserPrompts> prompts = nullptr);
  ~EditorApplication();

  // Runs start-up. -1: the editor runs (enter the event loop); otherwise the
  // status to exit with (0 after handing over to a running editor, 1 without
  // a compiler component).
  int start();

  const EditorCommandLine& commandLine() const { return commandLine_; }
  ceFrame* frame() const { return frame_.get(); }
  EditorSettings& settings() { return settings_; }
  CompilerBinding& compiler() { return compiler_; }

 private:
  EditorCommandLine commandLine_;
  QString componentFolder_;
  std::unique_ptr<UserPrompts> prompts_;
  DeviceFiles files_;
  Registry registry_;
  EditorSettings settings_;
  CompilerBinding compiler_;
  std::unique_ptr<InstanceGuard> guard_;
  std::unique_ptr<ceFrame> frame_;
};

}  // namespace vantic::editor
