// One help viewer per user: the first viewer listens on the user's local
// channel under "help"; a later start hands its address to it and ends. A
// request is one line, "OPEN " and the address with the file as a native
// path; the answer is "OK" once the page is shown.
#pragma once

#include <functional>

#include <QString>

#include "platform/local_channel/local_channel.h"

namespace vantic {

class HelpInstance {
 public:
  // `show` opens an address in this viewer's window and brings it forward.
  explicit HelpInstance(std::function<void(const QString&)> show);

  // True when a running viewer showed the address: this process should end.
  static bool handOver(const QString& address);
  // Becomes the user's viewer. False when another viewer started in the
  // meantime (hand over to it) or when there is nowhere to listen.
  bool listen();

 private:
  std::function<void(const QString&)> show_;
  LocalChannel channel_;
};

}  // namespace vantic
