#include "platform/pooled_threads/pooled_threads_wait.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include <QThreadPool>

namespace vantic {
namespace {

// The name Qt gives the threads of its pools (fifteen characters, the most
// a thread name holds on Linux).
constexpr std::string_view kPooledThreadName = "Thread (pooled)";

// A thread is listed under /proc/self/task until it has wholly left, after
// its thread data is freed.
bool isPooledThread(const std::filesystem::path& task) {
  std::ifstream comm(task / "comm");
  std::string name;
  return std::getline(comm, name) && name == kPooledThreadName;
}

}  // namespace

bool pooledThreadLeft() {
  std::error_code error;
  std::filesystem::directory_iterator tasks("/proc/self/task", error), end;
  for (; !error && tasks != end; tasks.increment(error)) {
    if (isPooledThread(tasks->path())) return true;
  }
  return false;
}

PooledThreadsWait::~PooledThreadsWait() {
  // The global pool may outlive the application object (it is gone when
  // the application took it along); end its threads now.
  if (QThreadPool* global = QThreadPool::globalInstance()) global->waitForDone();
  // Bounded, so that a pool that outlives everything cannot hold the
  // process: leaving takes microseconds, a busy machine may make it
  // milliseconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (pooledThreadLeft() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace vantic
