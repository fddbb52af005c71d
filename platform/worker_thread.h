// WorkerThread: the base of the runtime's background threads (the VM thread
// and the serial watch). A derived class gives the body in run(); stop()
// asks the body to end, wakes it through wake() and waits for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vantic {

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
  // Sets the stop request, wakes the body and waits for the thread to end;
  // false when it did not end within the stop time-out (it is then left to
  // end on its own).
  bool stop();
  bool stopRequested() const { return stopRequested_; }

 protected:
  // The thread body.
  virtual int run() { return 0; }
  // Called by stop() after the stop request is set: a body that blocks
  // must return soon after it.
  virtual void wake() {}

 private:
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopRequested_{false};
  std::mutex endMutex_;
  std::condition_variable ended_;
};

}  // namespace vantic
