// How the programs of one user talk to each other: each listens on a local
// socket in the user's private socket folder and answers requests of one
// line with one line. The folder is closed to other users, the sockets are
// made for this user only, and every caller is checked to run as this user.
//
// The runtime's shell, the editor and the help viewer use it to stay single
// (a second start asks the first to come forward, or to show its address);
// applet runtimes answer with their window titles.
#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>

namespace vantic {

// Waits of a caller, in milliseconds: for the connection and for each reply.
struct ChannelWaits {
  int connectMs = 300;
  int replyMs = 2000;
};

// The listening end.
class LocalChannel : public QObject {
 public:
  // Gives the reply line to a request line (both without their line end).
  using Answer = std::function<QByteArray(const QByteArray& request)>;

  explicit LocalChannel(Answer answer);
  ~LocalChannel() override;

  // The user's socket folder; empty when the user has no usable one (then
  // nobody can be met).
  static QString folder();
  // The socket called `name` in that folder; empty without a folder.
  static QString pathFor(const QString& name);

  // Listens at `path`. A socket file nobody answers on is left over from a
  // program that ended and is replaced. False when another program answers
  // there or listening fails. Requests longer than 64 KiB are cut off.
  bool listen(const QString& path);
  const QString& path() const { return path_; }

  enum class Claim {
    Listening,  // this process now listens under the name
    Running,    // another program listens there and was sent the request
    Alone,      // there is nowhere to meet: the caller goes on by itself
  };
  // One program per user under `name`: under a lock (so two starting at
  // once do not both decide they are the first), a program that already
  // listens is sent `request`; otherwise this channel listens there.
  Claim claim(const QString& name, const QByteArray& request, ChannelWaits waits = {});

 private:
  void serve(QLocalSocket* socket);

  Answer answer_;
  QLocalServer server_;
  QString path_;
};

// The calling end: a connection for one request after another.
class ChannelCall {
 public:
  explicit ChannelCall(const QString& path, ChannelWaits waits = {});

  bool connected() const { return connected_; }
  // Nobody listens on the socket file: it is left over from a program that ended.
  bool refused() const { return refused_; }
  // The reply line, or nothing when none came in time.
  std::optional<QByteArray> ask(const QByteArray& request);

 private:
  QLocalSocket socket_;
  ChannelWaits waits_;
  bool connected_ = false;
  bool refused_ = false;
};

}  // namespace vantic
