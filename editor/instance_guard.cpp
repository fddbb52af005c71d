#include "editor/instance_guard.h"

#include <QFile>
#include <QLocalSocket>
#include <QLockFile>

#include "platform/user_socket_folder.h"

namespace vantic::editor {
namespace {

constexpr int kConnectMs = 300;
constexpr int kReplyMs = 2000;

}  // namespace

InstanceGuard::InstanceGuard(std::function<void()> raise) : raise_(std::move(raise)) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) serve(socket);
  });
}

InstanceGuard::~InstanceGuard() { server_.close(); }

bool InstanceGuard::claim() {
  QString folder = QFile::decodeName(QByteArray::fromStdString(userSocketFolder()));
  if (folder.isEmpty()) return true;  // nowhere to meet: this editor stays alone
  // Two editors starting at once must not both decide they are the first.
  QLockFile lock(folder + QStringLiteral("/editor.lock"));
  lock.tryLock(2000);
  QString path = folder + QStringLiteral("/editor");
  QLocalSocket running;
  running.connectToServer(path);
  if (running.waitForConnected(kConnectMs)) {
    running.write("RAISE\n");
    running.waitForBytesWritten(kReplyMs);
    running.waitForReadyRead(kReplyMs);
    return false;
  }
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (server_.listen(path)) return true;
  // A socket file without a listener is left over from an editor that ended.
  QLocalServer::removeServer(path);
  server_.listen(path);
  return true;
}

void InstanceGuard::serve(QLocalSocket* socket) {
  connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  if (!socketPeerIsThisUser(int(socket->socketDescriptor()))) {
    socket->abort();
    return;
  }
  connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
    while (socket->canReadLine()) {
      if (socket->readLine().trimmed() == "RAISE") {
        raise_();
        socket->write("OK\n");
      } else {
        socket->write("?\n");
      }
    }
  });
}

}  // namespace vantic::editor
