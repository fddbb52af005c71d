#include "host/vm_thread.h"

#include <chrono>

#include "vm/machine.h"

namespace vantic {

WorkerThread::~WorkerThread() {
  if (thread_.joinable()) thread_.detach();
}

int WorkerThread::start() {
  if (running_) return 0;
  if (thread_.joinable()) thread_.join();
  stopRequested_ = false;
  running_ = true;
  thread_ = std::thread([this] {
    run();
    std::lock_guard lock(endMutex_);
    running_ = false;
    ended_.notify_all();
  });
  return 0;
}

bool WorkerThread::stop() {
  if (running_) {
    stopRequested_ = true;
    std::unique_lock lock(endMutex_);
    auto done = [this] { return !running_; };
    if (kStopTimeout < 0) {
      ended_.wait(lock, done);
    } else if (!ended_.wait_for(lock, std::chrono::milliseconds(kStopTimeout), done)) {
      return false;
    }
  }
  if (thread_.joinable()) thread_.join();
  return true;
}

VmThread::VmThread(Machine& machine, InputWaits& waits, std::string appletPath, std::function<void(bool)> finished,
                   std::function<void()> closeWindow)
    : machine_(machine),
      waits_(waits),
      appletPath_(std::move(appletPath)),
      finished_(std::move(finished)),
      closeWindow_(std::move(closeWindow)) {}

VmThread::~VmThread() = default;

bool VmThread::whileRunning(const std::function<bool()>& request) {
  std::lock_guard lock(runMutex_);
  return active_ && request();
}

int VmThread::run() {
  bool ok = machine_.runApplet(appletPath_);
  bool closeNow;
  {
    std::lock_guard lock(runMutex_);
    active_ = false;
    closeNow = machine_.closePending;
  }
  succeeded_ = ok;
  ended_ = true;
  if (finished_) finished_(ok);
  if (closeNow && closeWindow_) closeWindow_();
  return 0;
}

}  // namespace vantic
