// The runtime's background threads. The VM thread runs the applet's program
// with its exit handler, then asks the main window to close when the program
// asked for that, and ends.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "builtins/ui/input_waits.h"

namespace vantic {

class Machine;

class WorkerThread {
 public:
  // Milliseconds that stop() waits for the thread; -1 without limit.
  static constexpr int32_t kStopTimeout = -1;

  WorkerThread() = default;
  virtual ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  bool isRunning() const { return running_; }
  // Starts the thread unless it runs. Returns 0.
  int start();
  // Sets the stop event and waits for the thread to end; false when it did
  // not end within the stop time-out (it is then left to end on its own).
  bool stop();
  bool stopRequested() const { return stopRequested_; }

 protected:
  // The thread body.
  virtual int run() { return 0; }

 private:
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopRequested_{false};
  std::mutex endMutex_;
  std::condition_variable ended_;
};

class VmThread : public WorkerThread {
 public:
  // `finished(success)` runs on the VM thread after the program and its
  // exit handler; `closeWindow` posts the close request to the main window.
  VmThread(Machine& machine, InputWaits& waits, std::string appletPath, std::function<void(bool)> finished,
           std::function<void()> closeWindow);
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
  std::function<void(bool)> finished_;
  std::function<void()> closeWindow_;
  std::mutex runMutex_;
  bool active_ = true;
  std::atomic<bool> ended_{false};
  std::atomic<bool> succeeded_{false};
};

}  // namespace vantic
