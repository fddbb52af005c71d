// HandedOverCall: a function that one thread hands to another through Qt's
// event queue (UiBridge's calls).
//
// Qt orders the two threads for such a call in code the thread sanitizer
// does not see: Qt is not built with it. In a thread-sanitizer build the call
// object marks that ordering itself, so the data the call carries (captured
// texts and functions, the caller's locals a blocking call refers to) is
// seen as handed over rather than raced on:
//  - the sending thread hands it over when it moves it into its last place,
//    Qt's call record, just before Qt queues that;
//  - the receiving thread takes it over before it runs the function and
//    hands it back after, so that whichever thread drops Qt's record last
//    may destroy it;
//  - the thread that destroys it takes it over first.
// Other builds compile the marks to nothing.
#pragma once

#include <utility>

// GCC names a thread-sanitizer build with a macro, clang with a feature.
#if defined(__SANITIZE_THREAD__)
#define VANTIC_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VANTIC_THREAD_SANITIZER 1
#endif
#endif

#if defined(VANTIC_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace vantic {

#if defined(VANTIC_THREAD_SANITIZER)
inline void handOver(void* address) { __tsan_release(address); }
inline void takeOver(void* address) { __tsan_acquire(address); }
#else
inline void handOver(void*) {}
inline void takeOver(void*) {}
#endif

template <class F>
class HandedOverCall {
 public:
  explicit HandedOverCall(F f) : f_(std::move(f)) {}
  HandedOverCall(HandedOverCall&& other) : f_(std::move(other.f_)) { handOver(this); }
  HandedOverCall(const HandedOverCall&) = delete;
  HandedOverCall& operator=(const HandedOverCall&) = delete;
  HandedOverCall& operator=(HandedOverCall&&) = delete;
  ~HandedOverCall() { takeOver(this); }

  void operator()() {
    takeOver(this);
    f_();
    handOver(this);
  }

 private:
  F f_;
};

}  // namespace vantic
