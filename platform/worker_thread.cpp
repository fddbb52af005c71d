#include "platform/worker_thread.h"

#include <chrono>

namespace vantic {

// A body that has ended still gives its end signal through endMutex_ and
// ended_, members of this object: the thread is joined so that it is done
// with them before they go. Only a body that still runs (a program stuck at
// shutdown, left to the end of the process) is let go.
WorkerThread::~WorkerThread() {
  if (!thread_.joinable()) return;
  if (running_) {
    thread_.detach();
  } else {
    thread_.join();
  }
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
    wake();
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

}  // namespace vantic
