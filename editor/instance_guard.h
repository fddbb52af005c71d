// One editor per user: the first editor listens on the user's local channel
// under "editor"; a later one asks it to come to the front ("RAISE") and
// then exits.
#pragma once

#include <functional>

#include "platform/local_channel/local_channel.h"

namespace vantic::editor {

class InstanceGuard {
 public:
  explicit InstanceGuard(std::function<void()> raise);

  // True when this process is now the user's editor (or stays alone); false
  // after the running editor was asked to come forward.
  bool claim();

 private:
  std::function<void()> raise_;
  LocalChannel channel_;
};

}  // namespace vantic::editor
