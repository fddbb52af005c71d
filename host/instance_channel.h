// How runtimes of one user find each other, over the user's local channel.
// The shell's socket lets a second shell bring the first to the front instead
// of opening; an applet runtime's socket answers with its window title, so
// that app_set_title can find a runtime that already shows a title and bring
// it forward.
//
// Requests are one line each: "TITLE" (answered with the title) and "RAISE"
// (answered with "OK" after the window came to the front).
#pragma once

#include <functional>
#include <string_view>

#include <QString>

#include "platform/local_channel/local_channel.h"

namespace vantic {

class InstanceChannel {
 public:
  // `title` gives the window title to report; `raise` brings the window forward.
  InstanceChannel(std::function<QString()> title, std::function<void()> raise);

  // Shell: true when this process is now the user's shell (or stays alone);
  // false after it asked the running shell to come to the front.
  bool claimShell();
  // Applet runtime: listens under its process number.
  bool listenAsRuntime();
  // VM thread: asks every other runtime for its title; the first that shows
  // `title` is raised and true returned.
  bool activateRuntimeTitled(std::u16string_view title);

 private:
  QByteArray answer(const QByteArray& request);

  std::function<QString()> title_;
  std::function<void()> raise_;
  LocalChannel channel_;
};

}  // namespace vantic
