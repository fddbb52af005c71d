#include "host/instance_channel.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>

#include "platform/user_socket_folder.h"
#include "vm/ref_string.h"

namespace vantic {
namespace {

constexpr int kConnectMs = 300;
constexpr int kReplyMs = 1000;

// One request and its one-line reply over an open socket.
QByteArray exchange(QLocalSocket& socket, const QByteArray& request) {
  socket.write(request + '\n');
  if (!socket.waitForBytesWritten(kReplyMs)) return {};
  QByteArray reply;
  while (!reply.contains('\n')) {
    if (!socket.waitForReadyRead(kReplyMs)) return {};
    reply += socket.readAll();
  }
  return reply.left(reply.indexOf('\n'));
}

// The peer must be this user (the folder's mode already keeps others out).
}  // namespace

InstanceChannel::InstanceChannel(std::function<QString()> title, std::function<void()> raise)
    : title_(std::move(title)), raise_(std::move(raise)) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) serve(socket);
  });
}

InstanceChannel::~InstanceChannel() {
  server_.close();
}

QString InstanceChannel::socketFolder() { return QString::fromStdString(userSocketFolder()); }

bool InstanceChannel::listen(const QString& path) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (server_.listen(path)) {
    ownPath_ = path;
    return true;
  }
  // A socket file without a listener is left over from a runtime that ended.
  QLocalSocket probe;
  probe.connectToServer(path);
  if (probe.waitForConnected(kConnectMs)) return false;
  QLocalServer::removeServer(path);
  if (!server_.listen(path)) return false;
  ownPath_ = path;
  return true;
}

bool InstanceChannel::claimShell() {
  QString folder = socketFolder();
  if (folder.isEmpty()) return true;  // nowhere to meet: this shell stays alone
  QLockFile lock(folder + QStringLiteral("/shell.lock"));
  lock.tryLock(2000);
  QString path = folder + QStringLiteral("/shell");
  QLocalSocket running;
  running.connectToServer(path);
  if (running.waitForConnected(kConnectMs)) {
    exchange(running, "RAISE");
    return false;
  }
  return listen(path);
}

bool InstanceChannel::listenAsRuntime() {
  if (socketFolder().isEmpty()) return false;
  return listen(socketFolder() + QStringLiteral("/run-") + QString::number(QCoreApplication::applicationPid()));
}

bool InstanceChannel::activateRuntimeTitled(std::u16string_view title) {
  QString folderPath = socketFolder();
  if (folderPath.isEmpty()) return false;
  QDir folder(folderPath);
  QByteArray wanted = QByteArray::fromStdString(utf8FromUtf16(title));
  for (const QString& name : folder.entryList({QStringLiteral("run-*")}, QDir::System | QDir::Files, QDir::Name)) {
    QString path = folder.filePath(name);
    if (path == ownPath_) continue;
    QLocalSocket other;
    other.connectToServer(path);
    if (!other.waitForConnected(kConnectMs)) {
      if (other.error() == QLocalSocket::ConnectionRefusedError) QLocalServer::removeServer(path);
      continue;
    }
    if (exchange(other, "TITLE") != wanted) continue;
    exchange(other, "RAISE");
    return true;
  }
  return false;
}

void InstanceChannel::serve(QLocalSocket* socket) {
  connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  if (!socketPeerIsThisUser(int(socket->socketDescriptor()))) {
    socket->abort();
    return;
  }
  connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
    while (socket->canReadLine()) {
      QByteArray request = socket->readLine().trimmed();
      if (request == "TITLE") {
        socket->write(title_().toUtf8().replace('\n', ' ') + '\n');
      } else if (request == "RAISE") {
        raise_();
        socket->write("OK\n");
      } else {
        socket->write("?\n");
      }
    }
  });
}

}  // namespace vantic
