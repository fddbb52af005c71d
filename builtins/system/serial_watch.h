// The background watch of a port: one thread per Machine that waits once for
// an event of the port's mask, hands the result to the host as event 12
// (mask and handle) and ends. At most one watch runs at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/serial_port.h"
#include "platform/worker_thread.h"

namespace vantic {

class Machine;

// What the host lends for port events: it queues one for the applet. Called
// on the watch thread.
class PortEventSink {
 public:
  virtual void portEvent(uint32_t mask, int32_t handle) = 0;

 protected:
  ~PortEventSink() = default;
};

class SerialWatchThread : public WorkerThread {
 public:
  SerialWatchThread() = default;
  // Shuts down (see shutDown).
  ~SerialWatchThread() override;

  // Starts a watch of `port` (null: a handle that is not a port, whose wait
  // fails at once) unless one runs or the watch was shut down. True when it
  // started.
  bool watch(std::shared_ptr<SerialPort> port, int32_t handle, PortEventSink* sink);
  // The port the last watch waited on (null before the first), and the mask
  // it reported.
  std::shared_ptr<SerialPort> port() const;
  uint32_t eventMask() const { return eventMask_; }

  // Stops a running watch without an event, clears the error state of the
  // port it watched last and closes that port. Later watches do not start.
  void shutDown();

 protected:
  int run() override;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<SerialPort> port_;
  int32_t handle_ = 0;
  PortEventSink* sink_ = nullptr;
  std::atomic<uint32_t> eventMask_{0};
  bool shutDown_ = false;
};

// The Machine's watch.
SerialWatchThread& serialWatch(Machine& machine);

}  // namespace vantic
