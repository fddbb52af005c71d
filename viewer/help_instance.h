// One help viewer per user: the first viewer listens on a local socket in
// the user's private socket folder; a later start hands its address to it
// and ends. A request is one line, "OPEN " and the address with the file as
// a native path; the answer is "OK" once the page is shown.
#pragma once

#include <functional>

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace vantic {

class HelpInstance : public QObject {
 public:
  // `show` opens an address in this viewer's window and brings it forward.
  explicit HelpInstance(std::function<void(const QString&)> show);
  ~HelpInstance() override;

  // True when a running viewer showed the address: this process should end.
  static bool handOver(const QString& address);
  // Becomes the user's viewer. False when another viewer started in the
  // meantime (hand over to it) or when there is nowhere to listen.
  bool listen();

  static QString socketPath();

 private:
  void serve(QLocalSocket* socket);

  std::function<void(const QString&)> show_;
  QLocalServer server_;
};

}  // namespace vantic
