// SerialPort: one open serial port on a POSIX terminal device.
//
// The port is opened exclusively (TIOCEXCL and an advisory lock, so a second
// open fails, from this runtime or another), put in raw mode and configured
// from PortSettings. Its bytes, events and control lines are reached through
// the terminal ioctls; the numbers applets see (event bits, escape codes,
// error flags) are the device platform's.
//
// Reads follow the port's time-out rule: bytes that have arrived are
// returned at once; when there are none, the read waits up to the read
// time-out for the first one. Writes send every byte unless the port fails,
// is closed or the caller gives up, and report how many were sent.
//
// Any thread may use the port. A wait for a port event (waitEvent) may run
// on one thread while another reads, writes or sets the mask; setMask ends a
// running wait with the event mask 0, and close() ends it as failed and
// waits for it to let go of the device before the device is closed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/file_stream.h"
#include "platform/port_settings.h"

namespace vantic {

// Event bits of the port's event mask.
namespace port_event {
inline constexpr uint32_t kCharReceived = 0x1;
inline constexpr uint32_t kEventChar = 0x2;  // never reported: no row sets an event character
inline constexpr uint32_t kTransmitEmpty = 0x4;
inline constexpr uint32_t kCts = 0x8;
inline constexpr uint32_t kDsr = 0x10;
inline constexpr uint32_t kRlsd = 0x20;
inline constexpr uint32_t kBreak = 0x40;
inline constexpr uint32_t kLineError = 0x80;
inline constexpr uint32_t kRing = 0x100;
inline constexpr uint32_t kReceive80Full = 0x400;
}  // namespace port_event

// Error flags reported (and cleared) by clearError.
namespace port_error {
inline constexpr int32_t kReceiveOverflow = 0x1;
inline constexpr int32_t kOverrun = 0x2;
inline constexpr int32_t kParity = 0x4;
inline constexpr int32_t kFraming = 0x8;
inline constexpr int32_t kBreak = 0x10;
}  // namespace port_error

// Escape function codes.
namespace port_escape {
inline constexpr int32_t kSetXoff = 1;
inline constexpr int32_t kSetXon = 2;
inline constexpr int32_t kSetRts = 3;
inline constexpr int32_t kClearRts = 4;
inline constexpr int32_t kSetDtr = 5;
inline constexpr int32_t kClearDtr = 6;
inline constexpr int32_t kSetBreak = 8;
inline constexpr int32_t kClearBreak = 9;
}  // namespace port_escape

// Size of the port's receive queue, for the "80% full" event.
inline constexpr int32_t kPortQueueBytes = 1200;

// A pseudo-terminal that stands in for a port in one run: the applet's port
// is its controlling end, and a program that plays the device opens
// `devicePath()`. The port side is held open for the whole run, so the
// device program may come and go without hanging the port up. When the port
// closes, and when the run ends, the stand-in waits up to two seconds for the
// device program to read what the port sent.
class PortStandIn {
 public:
  // Null when no pseudo-terminal can be had; `error` says why.
  static std::shared_ptr<PortStandIn> create(std::string& error);
  ~PortStandIn();
  PortStandIn(const PortStandIn&) = delete;
  PortStandIn& operator=(const PortStandIn&) = delete;

  const std::string& devicePath() const { return devicePath_; }
  // A descriptor for the port, or -1 while the port is open already.
  int acquire();
  // The port was closed.
  void release() { inUse_ = false; }
  // Waits (at most two seconds) until the device program has read what the
  // port sent.
  void drain();

 private:
  PortStandIn() = default;
  int controller_ = -1;
  int deviceSide_ = -1;  // keeps the device side open between device programs
  std::string devicePath_;
  std::atomic<bool> inUse_{false};
};

// Where a port's bytes go: a device file, or a stand-in.
struct PortDevice {
  std::string path;
  std::shared_ptr<PortStandIn> standIn;
};

class SerialPort {
 public:
  // A check that says whether the caller gave up waiting (for the VM thread:
  // the program was asked to stop). Asked every few milliseconds.
  using GiveUp = std::function<bool()>;

  // Opens and configures the port; null when the device cannot be opened,
  // is in use, or refuses the settings. Nothing stays open on failure.
  static std::unique_ptr<SerialPort> open(const PortDevice& device, const PortSettings& settings,
                                          int32_t readTimeoutMs);
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Ends a running wait, waits for it to let go, and closes the device.
  void close();
  bool isOpen() const { return !closing_; }

  // The bytes read under the time-out rule (0 when none came).
  int32_t read(void* buffer, int32_t n, const GiveUp& giveUp = {});
  // The bytes sent; -1 when none could be.
  int32_t write(const void* buffer, int32_t n, const GiveUp& giveUp = {});
  // Waits until every byte written has left the port.
  void drain(const GiveUp& giveUp = {});

  bool setMask(uint32_t mask);
  uint32_t mask() const { return mask_; }
  // Waits for one of the events of the mask; the events that occurred, 0
  // when the mask was changed meanwhile, none when the wait failed (no mask,
  // the port closed or hung up, or the caller gave up).
  std::optional<uint32_t> waitEvent(const GiveUp& giveUp = {});

  bool escape(int32_t function);
  bool setBreak();
  bool clearBreak();
  // The error flags that came up since the last call, then forgets them.
  int32_t clearError();

 private:
  struct LineCounts;
  class Use;
  SerialPort(int fd, PortDevice device, const PortSettings& settings, int32_t readTimeoutMs);

  // Waits until the descriptor is ready for `events` (poll bits) or `ms`
  // passed (-1: no limit); false when it failed, was closed or given up.
  bool waitReady(short events, int32_t ms, const GiveUp& giveUp);
  // Every use of the descriptor is counted, so that close() can wait for
  // the uses to end before the descriptor number is given back.
  bool enter();
  void leave();
  uint32_t pendingEvents(uint32_t mask, const LineCounts& start, int startLines);
  int32_t errorsSince(const LineCounts& base) const;
  bool abortedByError();

  int fd_;
  PortDevice device_;
  bool abortOnError_;
  int32_t readTimeoutMs_;
  std::atomic<uint32_t> mask_{0};
  std::atomic<uint32_t> maskGeneration_{0};
  std::atomic<bool> sentSinceEmpty_{false};
  std::atomic<bool> closing_{false};
  std::mutex mutex_;
  std::condition_variable waitsEnded_;
  int activeUses_ = 0;
  std::mutex errorMutex_;
  std::unique_ptr<LineCounts> errorBase_;  // the counters at the last clearError
};

// A port as the file rows see it: reads, writes and flushes with the
// caller's give-up check.
class SerialPortChannel : public ByteChannel {
 public:
  SerialPortChannel(std::shared_ptr<SerialPort> port, SerialPort::GiveUp giveUp)
      : port_(std::move(port)), giveUp_(std::move(giveUp)) {}

  int32_t read(void* buffer, int32_t n) override { return port_->read(buffer, n, giveUp_); }
  int32_t write(const void* buffer, int32_t n) override { return port_->write(buffer, n, giveUp_); }
  void flush() override { port_->drain(giveUp_); }

  const std::shared_ptr<SerialPort>& port() const { return port_; }

 private:
  std::shared_ptr<SerialPort> port_;
  SerialPort::GiveUp giveUp_;
};

}  // namespace vantic
