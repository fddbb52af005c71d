#include "platform/local_channel/local_channel.h"

#include <QFile>
#include <QLockFile>

#include "platform/user_socket_folder.h"

namespace vantic {
namespace {

// A caller that sends more than this without a line end is cut off.
constexpr qint64 kLongestRequest = 64 * 1024;
constexpr int kLockWaitMs = 2000;

// One line on the wire: the text with its line ends made spaces, then '\n'.
QByteArray line(QByteArray text) { return text.replace('\n', ' ') + '\n'; }

}  // namespace

LocalChannel::LocalChannel(Answer answer) : answer_(std::move(answer)) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) serve(socket);
  });
}

LocalChannel::~LocalChannel() { server_.close(); }

QString LocalChannel::folder() { return QFile::decodeName(QByteArray::fromStdString(userSocketFolder())); }

QString LocalChannel::pathFor(const QString& name) {
  QString sockets = folder();
  return sockets.isEmpty() ? QString() : sockets + u'/' + name;
}

bool LocalChannel::listen(const QString& path) {
  if (path.isEmpty()) return false;
  // A socket made for one user only is bound aside and renamed into place,
  // which would take the name from a program that answers there: ask first.
  if (ChannelCall(path).connected()) return false;
  QLocalServer::removeServer(path);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(path)) return false;
  path_ = path;
  return true;
}

LocalChannel::Claim LocalChannel::claim(const QString& name, const QByteArray& request, ChannelWaits waits) {
  QString path = pathFor(name);
  if (path.isEmpty()) return Claim::Alone;
  QLockFile lock(path + QStringLiteral(".lock"));
  lock.tryLock(kLockWaitMs);
  ChannelCall running(path, waits);
  if (running.connected()) {
    running.ask(request);
    return Claim::Running;
  }
  return listen(path) ? Claim::Listening : Claim::Alone;
}

void LocalChannel::serve(QLocalSocket* socket) {
  connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  if (!socketPeerIsThisUser(int(socket->socketDescriptor()))) {
    socket->abort();
    return;
  }
  connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
    while (socket->canReadLine()) {
      QByteArray request = socket->readLine();
      if (request.size() > kLongestRequest) return socket->abort();
      socket->write(line(answer_(request.trimmed())));
    }
    if (socket->bytesAvailable() > kLongestRequest) socket->abort();
  });
}

ChannelCall::ChannelCall(const QString& path, ChannelWaits waits) : waits_(waits) {
  if (path.isEmpty()) return;
  socket_.connectToServer(path);
  connected_ = socket_.waitForConnected(waits_.connectMs);
  refused_ = !connected_ && socket_.error() == QLocalSocket::ConnectionRefusedError;
}

std::optional<QByteArray> ChannelCall::ask(const QByteArray& request) {
  if (!connected_) return std::nullopt;
  socket_.write(line(request));
  if (!socket_.waitForBytesWritten(waits_.replyMs)) return std::nullopt;
  while (!socket_.canReadLine()) {
    if (!socket_.waitForReadyRead(waits_.replyMs)) return std::nullopt;
  }
  return socket_.readLine().chopped(1);
}

}  // namespace vantic
