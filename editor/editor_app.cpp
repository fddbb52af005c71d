#include "editor/editor_app.h"

#include <QTimer>

#include "editor/ce_doc.h"
#include "editor/ce_frame.h"
#include "editor/instance_guard.h"
#include "editor/texts.h"
#include "editor/user_prompts.h"
#include "platform/help_file.h"

namespace vantic::editor {

EditorApplication::EditorApplication(const QStringList& arguments, const QString& componentFolder,
                                     std::unique_ptr<UserPrompts> prompts)
    : commandLine_(parseEditorArguments(arguments)),
      componentFolder_(componentFolder),
      prompts_(std::move(prompts)),
      registry_(files_),
      settings_(registry_) {}

EditorApplication::~EditorApplication() {
  frame_.reset();  // the view writes its settings while the registry is open
}

int EditorApplication::start() {
  if (!commandLine_.multisession) {
    guard_ = std::make_unique<InstanceGuard>([this] {
      if (!frame_) return;
      frame_->showNormal();
      frame_->raise();
      frame_->activateWindow();
    });
    if (!guard_->claim()) return 0;
  }
  // The help path names the device's copy of the help file that came with
  // the editor; it is put there when missing or older.
  placeHelpFile(files_, componentFolder_.toStdString());
  frame_ = std::make_unique<ceFrame>(compiler_, settings_, files_, std::move(prompts_));
  if (!commandLine_.file.isEmpty()) frame_->doc().openPath(commandLine_.file);
  frame_->show();

  frame_->showMessage(Text::kLoadingCompiler);
  if (!compiler_.load(componentFolder_)) {
    frame_->prompts().message(Text::kAppName, Text::kMissingCompiler, Buttons::Ok, Icon::Stop);
    return 1;
  }
  frame_->showMessage(QString());
  frame_->refreshCommandStates();

  ceFrame* frame = frame_.get();
  if (commandLine_.directRun) QTimer::singleShot(0, frame, [frame] { frame->run(); });
  else if (commandLine_.directBuild) QTimer::singleShot(0, frame, [frame] { frame->build(); });
  return -1;
}

}  // namespace vantic::editor
