// Calls from the VM thread into the user-interface thread. A call blocks the
// VM thread until the user-interface thread has run it (it keeps dispatching
// other events meanwhile, also inside modal dialogs); the user-interface
// thread itself never waits for the VM thread. After close() calls return
// their default result at once.
#pragma once

#include <atomic>
#include <future>
#include <type_traits>

#include <QObject>
#include <QThread>

#include "host/handed_over_call.h"

namespace vantic {

class UiBridge : public QObject {
 public:
  template <class F>
  auto call(F f) -> decltype(f()) {
    using R = decltype(f());
    if (QThread::currentThread() == thread()) return f();
    if (closed_) return R();
    // The user-interface thread keeps the promise once it has run the call;
    // a call that Qt drops without running it (its receiver went) breaks the
    // promise. Either ends the wait. The wait is ours rather than Qt's
    // blocking connection so that the thread sanitizer sees it.
    std::promise<void> ran;
    std::future<void> end = ran.get_future();
    if constexpr (std::is_void_v<R>) {
      post([&, ran = std::move(ran)]() mutable {
        if (!closed_) f();
        ran.set_value();
      });
      end.wait();
    } else {
      R result{};
      post([&, ran = std::move(ran)]() mutable {
        if (!closed_) result = f();
        ran.set_value();
      });
      end.wait();
      return result;
    }
  }

  // Runs `f` on the user-interface thread later; does not wait.
  template <class F>
  void post(F f) {
    QMetaObject::invokeMethod(this, HandedOverCall(std::move(f)), Qt::QueuedConnection);
  }

  void close() { closed_ = true; }
  bool closed() const { return closed_; }

 private:
  std::atomic<bool> closed_{false};
};

}  // namespace vantic
