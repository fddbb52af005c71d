// The modal dialogs of the runtime, in two variants: real Qt dialogs in a
// window, and answers taken from a list when the runtime runs headless.
// All operations run on the user-interface thread.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <QRect>
#include <QWidget>

#include "builtins/ui/ui_host.h"
#include "host/popup_items.h"

namespace vantic {

class DeviceFiles;

class DialogPresenter {
 public:
  virtual ~DialogPresenter() = default;
  // A message box the user answers (the applet's message boxes, the About
  // box, the shell's questions).
  virtual DialogAnswer ask(const MessageRequest& request, QWidget* owner) = 0;
  // A notice with an OK button only: runtime errors and the runtime's own
  // failure messages. Without owner it stands on its own.
  virtual void notice(std::u16string_view text, std::u16string_view caption, QWidget* owner) = 0;
  // The prompt dialog at `place` (global coordinates).
  virtual std::u16string prompt(std::u16string_view caption, const QRect& place, QWidget* owner) = 0;
  // A file path, or empty when cancelled.
  virtual std::u16string chooseFile(FileDialogKind kind, const std::vector<FileFilter>& filters, QWidget* owner) = 0;
  // A pop-up menu of these items at `at` (global coordinates): the chosen
  // item's command, 0 when it was dismissed.
  virtual int32_t popupMenu(const std::vector<PopupItem>& items, const QPoint& at, QWidget* owner) = 0;
};

class WindowDialogs : public DialogPresenter {
 public:
  explicit WindowDialogs(const DeviceFiles& files) : files_(files) {}
  DialogAnswer ask(const MessageRequest& request, QWidget* owner) override;
  void notice(std::u16string_view text, std::u16string_view caption, QWidget* owner) override;
  std::u16string prompt(std::u16string_view caption, const QRect& place, QWidget* owner) override;
  std::u16string chooseFile(FileDialogKind kind, const std::vector<FileFilter>& filters, QWidget* owner) override;
  int32_t popupMenu(const std::vector<PopupItem>& items, const QPoint& at, QWidget* owner) override;

 private:
  const DeviceFiles& files_;
};

// Headless: every dialog takes the next answer of the list ("ok", "cancel",
// "yes", "no", a text for the prompt and file dialogs, a command or label for
// a pop-up menu) and writes its
// caption and text to `log`; when the list has run out a message box takes
// its default button, a file dialog is cancelled and the prompt gives "".
// Notices only write their text.
class AnsweredDialogs : public DialogPresenter {
 public:
  AnsweredDialogs(std::vector<std::u16string> answers, std::FILE* log);
  DialogAnswer ask(const MessageRequest& request, QWidget* owner) override;
  void notice(std::u16string_view text, std::u16string_view caption, QWidget* owner) override;
  std::u16string prompt(std::u16string_view caption, const QRect& place, QWidget* owner) override;
  std::u16string chooseFile(FileDialogKind kind, const std::vector<FileFilter>& filters, QWidget* owner) override;
  // Takes the next answer as a command number or an item's label (without
  // regard to case); anything else, or no answer left, dismisses the menu.
  int32_t popupMenu(const std::vector<PopupItem>& items, const QPoint& at, QWidget* owner) override;

 private:
  bool nextAnswer(std::u16string& answer);
  void describe(std::u16string_view caption, std::u16string_view text);

  std::deque<std::u16string> answers_;
  std::FILE* log_;
};

// The comma-separated answer list of VANTIC_ANSWERS (null or empty: none).
std::vector<std::u16string> parseAnswerList(const char* text);

// The filters as Qt name filters ("Text (*.txt)"); "*.*" matches every name.
QStringList qtNameFilters(const std::vector<FileFilter>& filters);

}  // namespace vantic
