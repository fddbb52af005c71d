/*
 * Runs one background wait per Machine. watch() hands over the port, handle and sink under the
 * mutex and then starts the thread, and run() reports a single event.
 */
#include "builtins/system/serial_watch.h"

#include <sys/resource.h>
#include <unistd.h>

#include "vm/machine.h"

namespace vantic {
namespace {

// The watch runs below the runtime's other threads.
constexpr int kWatchNiceness = 5;

}  // namespace

SerialWatchThread::~SerialWatchThread() { shutDown(); }

bool SerialWatchThread::watch(std::shared_ptr<SerialPort> port, int32_t handle, PortEventSink* sink) {
  std::lock_guard lock(mutex_);
  // A running watch or a shut-down one refuses, so at most one wait is active.
  if (shutDown_ || isRunning()) return false;
  port_ = std::move(port);
  handle_ = handle;
  sink_ = sink;
  eventMask_ = 0;
  start();
  return true;
}

std::shared_ptr<SerialPort> SerialWatchThread::port() const {
  std::lock_guard lock(mutex_);
  return port_;
}

int SerialWatchThread::run() {
  // A failure to lower the priority is ignored; the watch still runs.
  static_cast<void>(setpriority(PRIO_PROCESS, gettid(), kWatchNiceness));
  std::optional<uint32_t> events;
  if (port_) events = port_->waitEvent([this] { return stopRequested(); });
  // Stopped at shutdown: no event, the applet has ended.
  if (stopRequested()) return 0;
  // The mask is stored before the sink call, so eventMask() already holds it when the host handles
  // the event.
  eventMask_ = events.value_or(0);
  if (sink_) sink_->portEvent(eventMask_, handle_);
  return 0;
}

void SerialWatchThread::shutDown() {
  std::lock_guard lock(mutex_);
  if (shutDown_) return;
  shutDown_ = true;
  stop();
  if (port_) {
    port_->clearError();
    port_->close();
  }
}

SerialWatchThread& serialWatch(Machine& machine) { return machine.state<SerialWatchThread>(); }

}  // namespace vantic
