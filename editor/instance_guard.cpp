/*
 * Answers the channel's "RAISE" request by calling raise_, and any other request with "?". claim
 * treats every result but Running as this process carrying on.
 */
#include "editor/instance_guard.h"

namespace vantic::editor {

InstanceGuard::InstanceGuard(std::function<void()> raise)
    : raise_(std::move(raise)), channel_([this](const QByteArray& request) -> QByteArray {
        if (request != "RAISE") return "?";
        raise_();
        return "OK";
      }) {}

bool InstanceGuard::claim() {
  return channel_.claim(QStringLiteral("editor"), "RAISE") != LocalChannel::Claim::Running;
}

}  // namespace vantic::editor
