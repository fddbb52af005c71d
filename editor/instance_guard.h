// One editor per user: the first editor listens on a local socket in the
// user's private socket folder; a later one asks it to come to the front and
// then exits.
#pragma once

#include <functional>

#include <QLocalServer>
#include <QObject>

namespace vantic::editor {

class InstanceGuard : public QObject {
 public:
  explicit InstanceGuard(std::function<void()> raise);
  ~InstanceGuard() override;

  // True when this process is now the user's editor; false after the
  // running editor was asked to come forward.
  bool claim();

 private:
  void serve(QLocalSocket* socket);

  std::function<void()> raise_;
  QLocalServer server_;
};

}  // namespace vantic::editor
