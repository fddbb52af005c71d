// How runtimes of one user find each other: every runtime listens on a local
// socket in a folder only that user can enter. The shell's socket lets a
// second shell bring the first to the front instead of opening; an applet
// runtime's socket answers with its window title, so that app_set_title can
// find a runtime that already shows a title and bring it forward.
//
// Requests are one line each: "TITLE" (answered with the title) and "RAISE"
// (answered with "OK" after the window came to the front).
#pragma once

#include <functional>
#include <string>

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace vantic {

class InstanceChannel : public QObject {
 public:
  // `title` gives the window title to report; `raise` brings the window forward.
  InstanceChannel(std::function<QString()> title, std::function<void()> raise);
  ~InstanceChannel() override;

  // The user's private folder of sockets ($XDG_RUNTIME_DIR/vantic, else a
  // folder in the temporary directory), created with mode 0700.
  static QString socketFolder();

  // Shell: true when this process is now the user's shell; false after it
  // asked the running shell to come to the front.
  bool claimShell();
  // Applet runtime: listens under its process number.
  bool listenAsRuntime();
  // VM thread: asks every other runtime for its title; the first that shows
  // `title` is raised and true returned.
  bool activateRuntimeTitled(std::u16string_view title);

 private:
  bool listen(const QString& path);
  void serve(QLocalSocket* socket);

  std::function<QString()> title_;
  std::function<void()> raise_;
  QLocalServer server_;
  QString ownPath_;
};

}  // namespace vantic
