// The VM thread's three waits for input: a pen-up, a character, or any
// queued message. Each has an auto-reset event and a flag that is true only
// while the VM thread is blocked in it; the user-interface thread reads the
// flags to decide whether to hand input straight to the wait.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vantic {

class EventQueue;

// Stays set after set() until one wait consumes it.
class AutoResetEvent {
 public:
  void set();
  void reset();
  // Waits at most `ms` milliseconds (-1: without limit); true when signalled.
  bool wait(int32_t ms);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_ = false;
};

class InputWaits {
 public:
  // Each returns true when the event came, false on time-out.
  bool waitForPen(int32_t ms) { return waitOn(pen_, waitingPen_, ms); }
  bool waitForChar(int32_t ms) { return waitOn(char_, waitingChar_, ms); }
  bool waitForMessage(int32_t ms) { return waitOn(message_, waitingMessage_, ms); }
  // Blocks until the queue holds an entry. The flag is raised before the
  // queue is looked at, so an entry put at any moment ends the wait.
  void waitForQueuedMessage(const EventQueue& queue);

  void signalPen() { pen_.set(); }
  void signalChar() { char_.set(); }
  void signalMessage() { message_.set(); }

  bool waitingForPen() const { return waitingPen_; }
  bool waitingForChar() const { return waitingChar_; }
  bool waitingForMessage() const { return waitingMessage_; }

  // Counts the moments the VM thread asked for input: every wait that began
  // and every fetch that found the queue empty. Scripted input is handed
  // over when this number moves.
  uint64_t inputRequests() const { return requests_; }
  // Counts the fetches alone: a program that polls in a loop moves this
  // number without ever waiting.
  uint64_t emptyFetches() const { return emptyFetches_; }
  void noteEmptyFetch() {
    ++emptyFetches_;
    ++requests_;
  }
  // Counts what reached the VM thread: fetched entries and ended waits.
  uint64_t arrivals() const { return arrivals_; }
  void noteArrival() { ++arrivals_; }

 private:
  bool waitOn(AutoResetEvent& event, std::atomic<bool>& flag, int32_t ms);

  AutoResetEvent pen_, char_, message_;
  std::atomic<bool> waitingPen_{false}, waitingChar_{false}, waitingMessage_{false};
  std::atomic<uint64_t> requests_{0};
  std::atomic<uint64_t> emptyFetches_{0};
  std::atomic<uint64_t> arrivals_{0};
};

}  // namespace vantic
