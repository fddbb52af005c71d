/*
 * Opens and drives a serial port that is either a terminal device, opened exclusively, or the
 * controller side of a pseudo-terminal held by a PortStandIn, whose device side another program
 * uses. SerialPort::open picks the descriptor, applies the settings through termios, using
 * termios2 for rates outside the table, and wraps it. Every later operation holds a Use, which
 * counts it as active so that close can wait for running reads, writes and event waits to end
 * before the descriptor is closed. Waits poll in 10 ms slices so they notice closing_, the
 * caller's give-up check and mask changes. Line errors and line events come from the driver's
 * TIOCGICOUNT counters, compared against a saved snapshot.
 */
#include "platform/serial_port.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/port_termios.h"
#include "platform/serial_baud.h"

namespace vantic {
namespace {

// Waits look at the port's flags, its control lines and the caller's
// give-up check this often.
constexpr int kSliceMs = 10;

// How long a stand-in that ends waits for its device program to read what
// the port sent.
constexpr int kStandInDrainMs = 2000;

struct Speed {
  uint32_t rate;
  speed_t code;
};

// Rates with a termios constant. configure hands these to cfsetspeed; any other nonzero rate, such
// as 250000, goes through setExactBaudRate.
constexpr Speed kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Linear search; nullptr for a rate not in the table.
const Speed* standardSpeed(uint32_t rate) {
  for (const Speed& s : kSpeeds)
    if (s.rate == rate) return &s;
  return nullptr;
}

// Holds RTS on or off as the flow-control setting says. A device without
// control lines (a pseudo-terminal) has nothing to set.
void applyRtsControl(int fd, const PortSettings& s) {
  // With CTS output flow, or when the settings carry no flow control, RTS is not touched here.
  if (!s.setsFlowControl || (s.flags & port_flags::kCtsOutputFlow)) return;
  int rts = TIOCM_RTS;
  // Only the exact kRtsEnable value within kRtsControlMask raises RTS; any other value in the mask
  // lowers it. The ioctl result is ignored, since a pseudo-terminal fails it.
  bool enable = (s.flags & port_flags::kRtsControlMask) == port_flags::kRtsEnable;
  static_cast<void>(ioctl(fd, enable ? TIOCMBIS : TIOCMBIC, &rts));
}

bool configure(int fd, const PortSettings& s) {
  termios t;
  if (tcgetattr(fd, &t) != 0) return false;
  applyPortSettings(t, s);
  // A listed rate is written into t before tcsetattr. An unlisted one is applied after it, because
  // tcsetattr with the old speed code would replace a rate set earlier through termios2.
  const Speed* speed = standardSpeed(s.baudRate);
  if (speed && cfsetspeed(&t, speed->code) != 0) return false;
  if (tcsetattr(fd, TCSANOW, &t) != 0) return false;
  // A rate of 0 is not in the table and is refused here.
  if (!speed && (s.baudRate == 0 || !setExactBaudRate(fd, s.baudRate))) return false;
  applyRtsControl(fd, s);
  return true;
}

// Retries open when a signal interrupts it. O_NONBLOCK keeps the open from waiting on carrier and
// makes reads and writes return EAGAIN, which read and write turn into polled waits.
int openDevicePath(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  // Exclusive: no further open of the terminal, and an advisory lock that
  // other runtimes (and well-behaved programs) honour.
  if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A failed query counts as nothing waiting.
int32_t bytesWaiting(int fd, unsigned long request) {
  int n = 0;
  return ioctl(fd, request, &n) == 0 ? n : 0;
}

// -1 when the device has no control lines; pendingEvents then skips line comparisons for the whole
// wait.
int controlLines(int fd) {
  int lines = 0;
  return ioctl(fd, TIOCMGET, &lines) == 0 ? lines : -1;
}

}  // namespace

// The driver's counters of line events, when it keeps them.
struct SerialPort::LineCounts {
  bool known = false;
  serial_icounter_struct c{};

  static LineCounts of(int fd) {
    LineCounts l;
    // known stays false when the driver keeps no counters, as with a pseudo-terminal; counts are
    // compared only when both snapshots are known.
    l.known = ioctl(fd, TIOCGICOUNT, &l.c) == 0;
    return l;
  }
};

// --- stand-in ----------------------------------------------------------------

std::shared_ptr<PortStandIn> PortStandIn::create(std::string& error) {
  std::shared_ptr<PortStandIn> s(new PortStandIn());
  // The controller side is granted, unlocked and named before the device side can be opened by
  // that name.
  s->controller_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[256];
  if (s->controller_ < 0 || grantpt(s->controller_) != 0 || unlockpt(s->controller_) != 0 ||
      ptsname_r(s->controller_, name, sizeof name) != 0) {
    error = "cannot create a pseudo-terminal";
    return nullptr;
  }
  s->devicePath_ = name;
  // This side stays open here so that it can be set raw and its unread bytes counted by drain.
  s->deviceSide_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios t;
  if (s->deviceSide_ < 0 || tcgetattr(s->deviceSide_, &t) != 0) {
    error = "cannot open the pseudo-terminal " + s->devicePath_;
    return nullptr;
  }
  // Raw until the applet configures the port, so that nothing is echoed.
  cfmakeraw(&t);
  // The result is ignored; a failure leaves the terminal's default mode.
  tcsetattr(s->deviceSide_, TCSANOW, &t);
  return s;
}

PortStandIn::~PortStandIn() {
  // Drains first, so bytes still unread by the device program are given time before both sides
  // close.
  drain();
  if (deviceSide_ >= 0) ::close(deviceSide_);
  if (controller_ >= 0) ::close(controller_);
}

// Like a port's driver, which lets its transmitter drain before the port
// closes, a closing port waits for the device program to read what was sent:
// bytes left unread are lost when the run ends. Nothing waiting counts once
// it has been seen twice, since bytes on their way may not be counted yet.
void PortStandIn::drain() {
  if (deviceSide_ < 0) return;
  int emptyChecks = 0;
  // Ends after two empty checks in a row, at least 20 ms, or after 2000 ms at most, whichever
  // comes first.
  for (int waited = 0; waited < kStandInDrainMs && emptyChecks < 2; waited += kSliceMs) {
    usleep(kSliceMs * 1000);
    emptyChecks = bytesWaiting(deviceSide_, FIONREAD) > 0 ? 0 : emptyChecks + 1;
  }
}

int PortStandIn::acquire() {
  // The exchange lets only one SerialPort hold the pseudo-terminal at a time; release must clear
  // inUse_ before another open succeeds.
  if (inUse_.exchange(true)) return -1;
  // A duplicate, so the SerialPort can close its own descriptor without closing controller_.
  int fd = fcntl(controller_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
    if (fd >= 0) ::close(fd);
    inUse_ = false;
    return -1;
  }
  return fd;
}

// --- opening and closing -----------------------------------------------------------

std::unique_ptr<SerialPort> SerialPort::open(const PortDevice& device, const PortSettings& settings,
                                             int32_t readTimeoutMs) {
  // A null result, from a busy pseudo-terminal or a device that failed to open or lock, makes open
  // return null.
  int fd = device.standIn ? device.standIn->acquire() : openDevicePath(device.path);
  if (fd < 0) return nullptr;
  if (!configure(fd, settings)) {
    ::close(fd);
    // Releasing lets a later open acquire the pseudo-terminal again.
    if (device.standIn) device.standIn->release();
    return nullptr;
  }
  return std::unique_ptr<SerialPort>(new SerialPort(fd, device, settings, readTimeoutMs));
}

// The error snapshot is taken at open, so errors counted before the port opened never abort reads
// or writes.
SerialPort::SerialPort(int fd, PortDevice device, const PortSettings& settings, int32_t readTimeoutMs)
    : fd_(fd),
      device_(std::move(device)),
      abortOnError_(settings.setsAbortOnError && (settings.flags & port_flags::kAbortOnError)),
      readTimeoutMs_(readTimeoutMs),
      errorBase_(std::make_unique<LineCounts>(LineCounts::of(fd))) {}

SerialPort::~SerialPort() { close(); }

void SerialPort::close() {
  {
    std::unique_lock lock(mutex_);
    // A second close, such as from the destructor after an explicit close, returns at once.
    if (closing_.exchange(true)) return;
    // Every wait looks at the flag within one slice.
    waitsEnded_.wait(lock, [this] { return activeUses_ == 0; });
  }
  // The pseudo-terminal is drained and released for reuse; a terminal device gets TIOCEXCL cleared
  // so others may open it, and closing the descriptor drops the flock.
  if (device_.standIn) {
    device_.standIn->drain();
    device_.standIn->release();
  } else {
    static_cast<void>(ioctl(fd_, TIOCNXCL));
  }
  ::close(fd_);
}

// Refuses once closing has begun, so close waits only for uses that started before it.
bool SerialPort::enter() {
  std::lock_guard lock(mutex_);
  if (closing_) return false;
  ++activeUses_;
  return true;
}

void SerialPort::leave() {
  std::lock_guard lock(mutex_);
  // The last use to leave wakes close.
  if (--activeUses_ == 0) waitsEnded_.notify_all();
}

// Holds the device open for one operation.
class SerialPort::Use {
 public:
  // ok_ is false once the port is closing; only a Use that entered leaves.
  explicit Use(SerialPort& port) : port_(port), ok_(port.enter()) {}
  ~Use() {
    if (ok_) port_.leave();
  }
  explicit operator bool() const { return ok_; }

 private:
  SerialPort& port_;
  bool ok_;
};

// --- bytes -----------------------------------------------------------------------

bool SerialPort::waitReady(short events, int32_t ms, const GiveUp& giveUp) {
  using namespace std::chrono;
  // A negative ms waits with no limit. With ms 25 the slices are 10, 10 and 5, then the next pass
  // finds no time left and returns false.
  auto end = steady_clock::now() + milliseconds(ms < 0 ? 0 : ms);
  for (;;) {
    int slice = kSliceMs;
    if (ms >= 0) {
      auto left = duration_cast<milliseconds>(end - steady_clock::now()).count();
      if (left <= 0) return false;
      slice = int(std::min<int64_t>(left, kSliceMs));
    }
    pollfd p{fd_, events, 0};
    int r = poll(&p, 1, slice);
    // An interrupted poll just takes another slice.
    if (r < 0 && errno != EINTR) return false;
    if (r > 0 && (p.revents & events)) return true;
    // Error or hang-up without the wanted event ends the wait as a failure.
    if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
    if (closing_ || (giveUp && giveUp())) return false;
  }
}

// Returns 0 both on timeout and on failure.
int32_t SerialPort::read(void* buffer, int32_t n, const GiveUp& giveUp) {
  Use use(*this);
  if (!use || n <= 0 || abortedByError()) return 0;
  // Reads once; when nothing is there, waits at most readTimeoutMs_ for input and reads once more.
  // A timeout of 0 returns at once, and a negative one waits with no limit.
  for (bool waited = false;; waited = true) {
    ssize_t got = ::read(fd_, buffer, size_t(n));
    if (got > 0) return int32_t(got);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno != EAGAIN) return 0;
    if (waited || readTimeoutMs_ == 0 || !waitReady(POLLIN, readTimeoutMs_, giveUp)) return 0;
  }
}

// Writes until all n bytes are out, waiting without limit while the queue is full. It returns the
// partial count when a failure or give-up comes after some bytes, and -1 only when none were
// written.
int32_t SerialPort::write(const void* buffer, int32_t n, const GiveUp& giveUp) {
  if (n <= 0) return 0;
  Use use(*this);
  if (!use || abortedByError()) return -1;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  int32_t done = 0;
  while (done < n) {
    ssize_t put = ::write(fd_, bytes + done, size_t(n - done));
    if (put > 0) {
      done += int32_t(put);
      // Arms kTransmitEmpty, so pendingEvents reports the queue emptying only after a write.
      sentSinceEmpty_ = true;
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (!(put < 0 && errno == EAGAIN) || !waitReady(POLLOUT, -1, giveUp)) {
      break;
    }
  }
  return done > 0 ? done : -1;
}

void SerialPort::drain(const GiveUp& giveUp) {
  Use use(*this);
  while (use && !closing_ && !(giveUp && giveUp()) && bytesWaiting(fd_, TIOCOUTQ) > 0) usleep(kSliceMs * 1000);
}

// --- events ------------------------------------------------------------------------

bool SerialPort::setMask(uint32_t mask) {
  Use use(*this);
  if (!use) return false;
  mask_ = mask;
  // A waitEvent already running sees the new generation and returns 0.
  ++maskGeneration_;
  return true;
}

uint32_t SerialPort::pendingEvents(uint32_t mask, const LineCounts& start, int startLines) {
  namespace E = port_event;
  uint32_t events = 0;
  if (mask & (E::kCharReceived | E::kReceive80Full)) {
    int32_t waiting = bytesWaiting(fd_, FIONREAD);
    if (waiting > 0) events |= E::kCharReceived;
    // Integer 80 percent of kPortQueueBytes.
    if (waiting >= kPortQueueBytes * 8 / 10) events |= E::kReceive80Full;
  }
  // Requires a write since the last report, so an idle, empty queue is not reported on every wait.
  if ((mask & E::kTransmitEmpty) && sentSinceEmpty_ && bytesWaiting(fd_, TIOCOUTQ) == 0) {
    events |= E::kTransmitEmpty;
  }
  // Control lines are compared with those read when the wait began; a port that had none then is
  // never checked.
  int lines = startLines < 0 ? -1 : controlLines(fd_);
  auto changed = [&](int line) { return lines >= 0 && ((lines ^ startLines) & line); };
  LineCounts now = start.known ? LineCounts::of(fd_) : LineCounts();
  // Any counter change since the wait began counts, so events that came and went between slices
  // are still seen.
  auto rose = [&](int serial_icounter_struct::*count) { return now.known && now.c.*count != start.c.*count; };
  if (changed(TIOCM_CTS) || rose(&serial_icounter_struct::cts)) events |= E::kCts;
  if (changed(TIOCM_DSR) || rose(&serial_icounter_struct::dsr)) events |= E::kDsr;
  if (changed(TIOCM_CD) || rose(&serial_icounter_struct::dcd)) events |= E::kRlsd;
  if (changed(TIOCM_RI) || rose(&serial_icounter_struct::rng)) events |= E::kRing;
  if (rose(&serial_icounter_struct::brk)) events |= E::kBreak;
  if (rose(&serial_icounter_struct::frame) || rose(&serial_icounter_struct::overrun) ||
      rose(&serial_icounter_struct::parity) || rose(&serial_icounter_struct::buf_overrun)) {
    events |= E::kLineError;
  }
  // Events outside the mask are dropped, and sentSinceEmpty_ is cleared only when kTransmitEmpty
  // is actually reported.
  events &= mask;
  if (events & E::kTransmitEmpty) sentSinceEmpty_ = false;
  return events;
}

// Returns the events seen, 0 when setMask changed the mask meanwhile, and nullopt when no mask is
// set, the port closes, the caller gives up, or the device hangs up or fails.
std::optional<uint32_t> SerialPort::waitEvent(const GiveUp& giveUp) {
  Use use(*this);
  uint32_t mask = mask_;
  if (!use || mask == 0) return std::nullopt;
  uint32_t generation = maskGeneration_;
  // Snapshots taken on entry mean changes before the call are not reported.
  LineCounts start = LineCounts::of(fd_);
  int startLines = controlLines(fd_);
  // POLLIN is watched only for receive events; otherwise poll just sleeps one slice, still
  // returning error and hang-up flags, which poll always reports.
  short watchInput = (mask & (port_event::kCharReceived | port_event::kReceive80Full)) ? POLLIN : 0;
  for (;;) {
    if (uint32_t events = pendingEvents(mask, start, startLines)) return events;
    if (maskGeneration_ != generation) return 0;
    if (closing_ || (giveUp && giveUp())) return std::nullopt;
    // A device that hung up or failed reports no more events (bytes that
    // were still waiting have been reported above).
    pollfd p{fd_, watchInput, 0};
    if (poll(&p, 1, kSliceMs) > 0 && (p.revents & (POLLERR | POLLNVAL | POLLHUP))) return std::nullopt;
  }
}

// --- control -----------------------------------------------------------------------

bool SerialPort::escape(int32_t function) {
  // Unknown functions give false. XOFF and XON suspend and resume output with tcflow.
  Use use(*this);
  if (!use) return false;
  auto lines = [this](unsigned long request, int line) { return ioctl(fd_, request, &line) == 0; };
  switch (function) {
    case port_escape::kSetXoff: return tcflow(fd_, TCOOFF) == 0;
    case port_escape::kSetXon: return tcflow(fd_, TCOON) == 0;
    case port_escape::kSetRts: return lines(TIOCMBIS, TIOCM_RTS);
    case port_escape::kClearRts: return lines(TIOCMBIC, TIOCM_RTS);
    case port_escape::kSetDtr: return lines(TIOCMBIS, TIOCM_DTR);
    case port_escape::kClearDtr: return lines(TIOCMBIC, TIOCM_DTR);
    case port_escape::kSetBreak: return ioctl(fd_, TIOCSBRK) == 0;
    case port_escape::kClearBreak: return ioctl(fd_, TIOCCBRK) == 0;
    default: return false;
  }
}

bool SerialPort::setBreak() { return escape(port_escape::kSetBreak); }
bool SerialPort::clearBreak() { return escape(port_escape::kClearBreak); }

// Each counter that moved since base sets its flag; with either snapshot unknown the result is 0.
int32_t SerialPort::errorsSince(const LineCounts& base) const {
  LineCounts now = LineCounts::of(fd_);
  if (!now.known || !base.known) return 0;
  int32_t flags = 0;
  if (now.c.buf_overrun != base.c.buf_overrun) flags |= port_error::kReceiveOverflow;
  if (now.c.overrun != base.c.overrun) flags |= port_error::kOverrun;
  if (now.c.parity != base.c.parity) flags |= port_error::kParity;
  if (now.c.frame != base.c.frame) flags |= port_error::kFraming;
  if (now.c.brk != base.c.brk) flags |= port_error::kBreak;
  return flags;
}

// Once an error is counted, read returns 0 and write -1 until clearError takes a new snapshot.
bool SerialPort::abortedByError() {
  std::lock_guard lock(errorMutex_);
  return abortOnError_ && errorsSince(*errorBase_) != 0;
}

int32_t SerialPort::clearError() {
  Use use(*this);
  if (!use) return -1;
  // errorMutex_ makes reading the flags and replacing the snapshot one step for abortedByError.
  std::lock_guard lock(errorMutex_);
  int32_t flags = errorsSince(*errorBase_);
  *errorBase_ = LineCounts::of(fd_);
  return flags;
}

}  // namespace vantic
