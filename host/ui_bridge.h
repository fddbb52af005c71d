// Calls from the VM thread into the user-interface thread. A call blocks the
// VM thread until the user-interface thread has run it (it keeps dispatching
// other events meanwhile, also inside modal dialogs); the user-interface
// thread itself never waits for the VM thread. After close() calls return
// their default result at once.
#pragma once

#include <atomic>
#include <type_traits>

#include <QObject>
#include <QThread>

namespace vantic {

class UiBridge : public QObject {
 public:
  template <class F>
  auto call(F f) -> decltype(f()) {
    using R = decltype(f());
    if (QThread::currentThread() == thread()) return f();
    if constexpr (std::is_void_v<R>) {
      if (closed_) return;
      QMetaObject::invokeMethod(this, [&] { if (!closed_) f(); }, Qt::BlockingQueuedConnection);
    } else {
      R result{};
      if (closed_) return result;
      QMetaObject::invokeMethod(this, [&] { if (!closed_) result = f(); }, Qt::BlockingQueuedConnection);
      return result;
    }
  }

  // Runs `f` on the user-interface thread later; does not wait.
  template <class F>
  void post(F f) {
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
  }

  void close() { closed_ = true; }
  bool closed() const { return closed_; }

 private:
  std::atomic<bool> closed_{false};
};

}  // namespace vantic
