/*
 * Answers "TITLE" and "RAISE" requests on a LocalChannel through two callbacks. The shell claims
 * the fixed "shell" name. An applet runtime listens under a path built from its process id.
 * activateRuntimeTitled walks the other runtimes' sockets in the channel folder.
 */
#include "host/instance_channel.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>

#include "vm/ref_string.h"

namespace vantic {
namespace {

// A title is asked of every other runtime in turn from the VM thread: one
// that hangs must not hold the applet long.
constexpr ChannelWaits kRuntimeWaits{300, 1000};

}  // namespace

InstanceChannel::InstanceChannel(std::function<QString()> title, std::function<void()> raise)
    : title_(std::move(title)), raise_(std::move(raise)), channel_([this](const QByteArray& request) {
        return answer(request);
      }) {}

QByteArray InstanceChannel::answer(const QByteArray& request) {
  if (request == "TITLE") return title_().toUtf8();
  if (request == "RAISE") {
    raise_();
    return "OK";
  }
  // Any other request gets "?".
  return "?";
}

bool InstanceChannel::claimShell() {
  // False only when claim reports a running shell, which was sent "RAISE".
  return channel_.claim(QStringLiteral("shell"), "RAISE", kRuntimeWaits) != LocalChannel::Claim::Running;
}

bool InstanceChannel::listenAsRuntime() {
  return channel_.listen(LocalChannel::pathFor(QStringLiteral("run-") +
                                               QString::number(QCoreApplication::applicationPid())));
}

bool InstanceChannel::activateRuntimeTitled(std::u16string_view title) {
  QString sockets = LocalChannel::folder();
  if (sockets.isEmpty()) return false;
  QDir folder(sockets);
  QByteArray wanted = QByteArray::fromStdString(utf8FromUtf16(title));
  // QDir::System is needed to list socket entries; the names are visited in name order.
  for (const QString& name : folder.entryList({QStringLiteral("run-*")}, QDir::System | QDir::Files, QDir::Name)) {
    QString path = folder.filePath(name);
    if (path == channel_.path()) continue;
    ChannelCall other(path, kRuntimeWaits);
    if (!other.connected()) {
      // A refused connection means no server listens there, so the stale socket file is removed;
      // other failures are just skipped.
      if (other.refused()) QLocalServer::removeServer(path);
      continue;
    }
    // Titles are compared as exact UTF-8 bytes.
    if (other.ask("TITLE") != wanted) continue;
    other.ask("RAISE");
    return true;
  }
  return false;
}

}  // namespace vantic
