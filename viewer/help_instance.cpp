#include "viewer/help_instance.h"

namespace vantic {
namespace {

// The first viewer may still be loading the help file when asked.
constexpr ChannelWaits kViewerWaits{500, 3000};

QString socketPath() { return LocalChannel::pathFor(QStringLiteral("help")); }

}  // namespace

HelpInstance::HelpInstance(std::function<void(const QString&)> show)
    : show_(std::move(show)), channel_([this](const QByteArray& request) -> QByteArray {
        if (!request.startsWith("OPEN ")) return "?";
        show_(QString::fromUtf8(request.mid(5)));
        return "OK";
      }) {}

bool HelpInstance::handOver(const QString& address) {
  ChannelCall viewer(socketPath(), kViewerWaits);
  return viewer.ask("OPEN " + address.toUtf8()) == "OK";
}

bool HelpInstance::listen() { return channel_.listen(socketPath()); }

}  // namespace vantic
