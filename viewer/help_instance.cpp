#include "viewer/help_instance.h"

#include <QLocalSocket>

#include "platform/user_socket_folder.h"

namespace vantic {
namespace {

constexpr int kConnectMs = 500;
constexpr int kReplyMs = 3000;
constexpr qint64 kLongestRequest = 64 * 1024;

}  // namespace

HelpInstance::HelpInstance(std::function<void(const QString&)> show) : show_(std::move(show)) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) serve(socket);
  });
}

HelpInstance::~HelpInstance() { server_.close(); }

QString HelpInstance::socketPath() {
  QString folder = QString::fromStdString(userSocketFolder());
  return folder.isEmpty() ? QString() : folder + QStringLiteral("/help");
}

bool HelpInstance::handOver(const QString& address) {
  QString path = socketPath();
  if (path.isEmpty()) return false;
  QLocalSocket viewer;
  viewer.connectToServer(path);
  if (!viewer.waitForConnected(kConnectMs)) return false;
  QByteArray request = "OPEN " + address.toUtf8().replace('\n', ' ') + '\n';
  viewer.write(request);
  if (!viewer.waitForBytesWritten(kReplyMs)) return false;
  QByteArray reply;
  while (!reply.contains('\n')) {
    if (!viewer.waitForReadyRead(kReplyMs)) return false;
    reply += viewer.readAll();
  }
  return reply.startsWith("OK\n");
}

bool HelpInstance::listen() {
  QString path = socketPath();
  if (path.isEmpty()) return false;
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (server_.listen(path)) return true;
  // A socket file nobody answers on is left over from a viewer that ended.
  QLocalSocket probe;
  probe.connectToServer(path);
  if (probe.waitForConnected(kConnectMs)) return false;
  QLocalServer::removeServer(path);
  return server_.listen(path);
}

void HelpInstance::serve(QLocalSocket* socket) {
  connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  if (!socketPeerIsThisUser(int(socket->socketDescriptor()))) {
    socket->abort();
    return;
  }
  connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
    if (!socket->canReadLine()) {
      if (socket->bytesAvailable() > kLongestRequest) socket->abort();
      return;
    }
    QByteArray request = socket->readLine().trimmed();
    if (request.startsWith("OPEN ")) {
      show_(QString::fromUtf8(request.mid(5)));
      socket->write("OK\n");
    } else {
      socket->write("?\n");
    }
  });
}

}  // namespace vantic
