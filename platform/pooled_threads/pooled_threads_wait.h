// Qt draws large or clipped pictures with helper threads from its thread
// pools. A pool ends with the application object (or with the process, for
// the global one) and waits for its threads to finish their work, but each
// thread frees its own thread data a moment later, as it leaves. A process
// that ends within that moment ends with the data unreleased, which the leak
// checker of the sanitizer builds then reports, more often the busier the
// machine.
//
// Declare one PooledThreadsWait in main() before the application object:
// its destructor runs after the application's, ends the global pool's
// threads and waits until every pooled thread has left the process.
#pragma once

namespace vantic {

class PooledThreadsWait {
 public:
  PooledThreadsWait() = default;
  ~PooledThreadsWait();
  PooledThreadsWait(const PooledThreadsWait&) = delete;
  PooledThreadsWait& operator=(const PooledThreadsWait&) = delete;
};

// Whether a thread of a Qt thread pool is still in this process.
bool pooledThreadLeft();

}  // namespace vantic
