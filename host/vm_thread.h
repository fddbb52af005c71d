// The VM thread: it runs the applet's program
// with its exit handler, then asks the main window to close when the program
// asked for that, and ends.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "builtins/ui/input_waits.h"
#include "platform/worker_thread.h"

namespace vantic {

class Machine;

class VmThread : public WorkerThread {
 public:
  // `finished(success)` runs on the VM thread after the program and its
  // exit handler; `closeWindow` posts the close request to the main window.
  // `applet` holds the bytes of the file at `appletPath`, read at start.
  VmThread(Machine& machine, InputWaits& waits, std::string appletPath, std::vector<uint8_t> applet,
           std::function<void(bool)> finished, std::function<void()> closeWindow);
  ~VmThread() override;

  InputWaits& waits() { return waits_; }

  // Runs `request` while the program (or its exit handler) still runs and
  // returns its result; false once the run is over. The VM thread's final
  // look at the close-pending flag cannot slip between the two.
  bool whileRunning(const std::function<bool()>& request);
  bool programEnded() const { return ended_; }
  bool succeeded() const { return succeeded_; }

 protected:
  int run() override;

 private:
  Machine& machine_;
  InputWaits& waits_;
  std::string appletPath_;
  std::vector<uint8_t> applet_;
  std::function<void(bool)> finished_;
  std::function<void()> closeWindow_;
  std::mutex runMutex_;
  bool active_ = true;
  std::atomic<bool> ended_{false};
  std::atomic<bool> succeeded_{false};
};

}  // namespace vantic
