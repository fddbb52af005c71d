/*
 * Tests SerialPort on a pseudo-terminal, where the fixture opens the port on the terminal's device
 * path at 115200 with "8N1NF" and the test plays the device through the peer end. The tests check
 * how reads wait under the time-out, whether a mebibyte each way arrives whole, how much a stopped
 * write reports, and that a port opens only once. They also check that non-terminals are refused,
 * how event masks and waits behave, XOFF/XON escapes, clearError, and the path through a
 * PortStandIn device program.
 */
#include "platform/serial_port.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <atomic>
#include <thread>

#include "pty_pair.h"

namespace vantic {
namespace {

using testing::millisecondsSince;
using Clock = std::chrono::steady_clock;

class SerialPortTest : public ::testing::Test {
 protected:
  // A time-out of 0 by default, so a read returns at once with whatever has arrived. The null
  // second member means no PortStandIn is used.
  std::unique_ptr<SerialPort> open(int32_t timeoutMs = 0, const char16_t* settings = u"8N1NF") {
    return SerialPort::open({pty.devicePath(), nullptr}, portSettings(115200, settings), timeoutMs);
  }

  // Loops because a read may return fewer bytes than asked. It stops on 0 or on a negative result,
  // so the string can come back short.
  std::string readAll(SerialPort& port, size_t n) {
    std::string got;
    char buffer[256];
    while (got.size() < n) {
      int32_t r = port.read(buffer, int32_t(std::min(sizeof buffer, n - got.size())));
      if (r <= 0) break;
      got.append(buffer, size_t(r));
    }
    return got;
  }

  testing::PtyPair pty;
};

// --- the time-out rule -------------------------------------------------------

TEST_F(SerialPortTest, ReadGivesWhatHasArrivedAtOnce) {
  auto port = open(5000);
  ASSERT_TRUE(port);
  pty.send("abc");
  // Used as a 50 ms pause. The port has written nothing, so the device end receives nothing.
  ASSERT_EQ(pty.receive(1, 50), "");  // let the bytes arrive
  char buffer[16];
  auto start = Clock::now();
  // The three bytes already waiting come back at once, without waiting out the 5000 ms for a full
  // buffer.
  EXPECT_EQ(port->read(buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_LT(millisecondsSince(start), 1000);
}

TEST_F(SerialPortTest, ReadWaitsUpToTheTimeOutForTheFirstByte) {
  auto port = open(150);
  ASSERT_TRUE(port);
  char buffer[16];
  auto start = Clock::now();
  EXPECT_EQ(port->read(buffer, sizeof buffer), 0);
  long long waited = millisecondsSince(start);
  // 140 ms, not 150, leaves room for timer granularity.
  EXPECT_GE(waited, 140);
  EXPECT_LT(waited, 1000);

  // A byte that comes late ends the wait when it comes.
  port = nullptr;
  port = open(5000);
  std::thread device([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pty.send("Z");
  });
  start = Clock::now();
  // The read returns when the byte arrives, after about 100 ms, well before the 5000 ms time-out.
  EXPECT_EQ(port->read(buffer, sizeof buffer), 1);
  EXPECT_EQ(buffer[0], 'Z');
  EXPECT_LT(millisecondsSince(start), 2000);
  device.join();
}

TEST_F(SerialPortTest, ZeroTimeOutNeverWaitsAndGivingUpEndsALongWait) {
  auto port = open(0);
  ASSERT_TRUE(port);
  char buffer[4];
  auto start = Clock::now();
  EXPECT_EQ(port->read(buffer, 4), 0);
  EXPECT_LT(millisecondsSince(start), 100);

  port = nullptr;
  // With no time-out, only the give-up predicate can end the read.
  port = open(-1);  // no limit
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
  });
  // The third argument is polled while waiting, and the read gives 0 once it returns true.
  EXPECT_EQ(port->read(buffer, 4, [&] { return stop.load(); }), 0);
  stopper.join();
}

// --- bytes ---------------------------------------------------------------------

TEST_F(SerialPortTest, OneMebibyteEachWayArrivesWhole) {
  auto port = open(2000);
  ASSERT_TRUE(port);
  constexpr size_t kSize = 1 << 20;
  // A linear congruential sequence whose top byte fills each position. Seeds 1 and 2 give the two
  // directions different bytes.
  auto pattern = [](size_t seed) {
    std::string bytes(kSize, '\0');
    uint32_t x = uint32_t(seed);
    for (char& b : bytes) {
      x = x * 1664525u + 1013904223u;
      b = char(x >> 24);
    }
    return bytes;
  };
  const std::string out = pattern(1), in = pattern(2);

  std::string fromPort, toPort;
  int32_t written = 0;
  // All four transfers run at once, so neither side's buffer fills while the other side sits idle.
  std::thread portWriter([&] { written = port->write(out.data(), int32_t(out.size())); });
  std::thread portReader([&] { toPort = readAll(*port, kSize); });
  std::thread deviceWriter([&] { pty.send(in); });
  fromPort = pty.receive(kSize, 10000);
  portWriter.join();
  deviceWriter.join();
  portReader.join();

  EXPECT_EQ(written, int32_t(kSize));
  EXPECT_TRUE(fromPort == out) << "the device got " << fromPort.size() << " bytes";
  EXPECT_TRUE(toPort == in) << "the port got " << toPort.size() << " bytes";
}

TEST_F(SerialPortTest, WriteReportsOnlyWhatWasSent) {
  auto port = open();
  ASSERT_TRUE(port);
  // Nobody reads: the device's buffer fills and the writer gives up.
  std::string big(1 << 20, 'x');
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
  });
  int32_t sent = port->write(big.data(), int32_t(big.size()), [&] { return stop.load(); });
  stopper.join();
  ASSERT_GT(sent, 0);
  ASSERT_LT(sent, int32_t(big.size()));
  // The device receives exactly the reported count, so write does not overstate what it sent.
  EXPECT_EQ(pty.receive(big.size(), 500).size(), size_t(sent));
}

TEST_F(SerialPortTest, APortOpensOnlyOnce) {
  auto first = open();
  ASSERT_TRUE(first);
  // Refused while the first port is open, and allowed again after close.
  EXPECT_FALSE(open());
  first->close();
  EXPECT_TRUE(open());
}

TEST_F(SerialPortTest, ADeviceThatIsNotATerminalIsRefused) {
  // /dev/null opens but is not a terminal, and the other path does not exist. Both give a null
  // port.
  EXPECT_FALSE(SerialPort::open({"/dev/null", nullptr}, portSettings(9600, u"8N1NF"), 0));
  EXPECT_FALSE(SerialPort::open({"/nonexistent/ttyS0", nullptr}, portSettings(9600, u"8N1NF"), 0));
}

// --- events ----------------------------------------------------------------------

TEST_F(SerialPortTest, WaitReportsTheEventsOfTheMask) {
  auto port = open();
  ASSERT_TRUE(port);
  EXPECT_EQ(port->mask(), 0u);
  // Without a mask there is nothing to wait for.
  EXPECT_EQ(port->waitEvent(), std::nullopt);

  ASSERT_TRUE(port->setMask(port_event::kCharReceived | port_event::kCts));
  EXPECT_EQ(port->mask(), port_event::kCharReceived | port_event::kCts);
  std::thread device([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pty.send("!");
  });
  // Only the event that happened is returned, not the whole mask.
  EXPECT_EQ(port->waitEvent(), port_event::kCharReceived);
  device.join();

  // Transmit-empty follows a write, once.
  ASSERT_TRUE(port->setMask(port_event::kTransmitEmpty));
  ASSERT_EQ(port->write("ab", 2), 2);
  // The wait ends once the two written bytes have left.
  EXPECT_EQ(port->waitEvent(), port_event::kTransmitEmpty);
}

TEST_F(SerialPortTest, AMaskChangeOrACloseEndsAWait) {
  auto port = open();
  ASSERT_TRUE(port);
  ASSERT_TRUE(port->setMask(port_event::kCharReceived));
  std::optional<uint32_t> result;
  std::atomic<bool> ended{false};
  std::thread waiter([&] {
    result = port->waitEvent();
    ended = true;
  });
  // Any change after the wait began ends it (a pseudo-terminal never rings).
  while (!ended) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    port->setMask(port_event::kRing);
  }
  waiter.join();
  EXPECT_EQ(result, 0u);

  // The preset 7 shows that the nullopt comes from waitEvent after the close.
  result = 7;
  waiter = std::thread([&] { result = port->waitEvent(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  port->close();
  waiter.join();
  EXPECT_EQ(result, std::nullopt);
  // A closed port refuses everything.
  EXPECT_FALSE(port->setMask(1));
  // Both return -1 on a closed port.
  EXPECT_EQ(port->clearError(), -1);
  EXPECT_EQ(port->write("a", 1), -1);
}

TEST_F(SerialPortTest, AWaitFailsWhenTheDeviceHangsUp) {
  auto port = open();
  ASSERT_TRUE(port);
  ASSERT_TRUE(port->setMask(port_event::kCharReceived));
  // Closing the peer hangs up the terminal, and the wait returns nullopt instead of blocking.
  pty.closePeer();
  EXPECT_EQ(port->waitEvent(), std::nullopt);
}

// --- control ----------------------------------------------------------------------

TEST_F(SerialPortTest, XoffAndXonEscapesHoldAndReleaseTransmission) {
  auto port = open();
  ASSERT_TRUE(port);
  ASSERT_TRUE(port->escape(port_escape::kSetXoff));
  int32_t sent = 0;
  // After XOFF the write is held, so it runs on its own thread while the device sees nothing for
  // 100 ms.
  std::thread writer([&] { sent = port->write("held", 4); });
  EXPECT_EQ(pty.receive(4, 100), "");
  ASSERT_TRUE(port->escape(port_escape::kSetXon));
  // XON releases the four held bytes, and the write then reports all four.
  EXPECT_EQ(pty.receive(4), "held");
  writer.join();
  EXPECT_EQ(sent, 4);
  // Codes the port does not know fail.
  EXPECT_FALSE(port->escape(7));
  EXPECT_FALSE(port->escape(1000));
}

TEST_F(SerialPortTest, ClearErrorOnADeviceWithoutCountersReportsNone) {
  auto port = open();
  ASSERT_TRUE(port);
  // A pseudo-terminal has no error counters, so clearError gives 0.
  EXPECT_EQ(port->clearError(), 0);
}

// --- the stand-in ---------------------------------------------------------------------

TEST(PortStandInTest, ADeviceProgramTalksToThePortThroughThePath) {
  std::string error;
  auto standIn = PortStandIn::create(error);
  ASSERT_TRUE(standIn) << error;
  // An empty path with a PortStandIn routes the port through it. A second open is refused while
  // the first is open.
  auto port = SerialPort::open({"", standIn}, portSettings(9600, u"8N1NF"), 1000);
  ASSERT_TRUE(port);
  EXPECT_FALSE(SerialPort::open({"", standIn}, portSettings(9600, u"8N1NF"), 1000));

  // Plays the device program by opening the PortStandIn's device path directly.
  int device = ::open(standIn->devicePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(device, 0);
  ASSERT_EQ(::write(device, "ping\r\n", 6), 6);
  char buffer[16];
  EXPECT_EQ(port->read(buffer, sizeof buffer), 6);
  EXPECT_EQ(std::string(buffer, 6), "ping\r\n");
  ASSERT_EQ(port->write("pong\n", 5), 5);
  EXPECT_EQ(::read(device, buffer, sizeof buffer), 5);
  ::close(device);

  // The device program may go; the port stays usable and opens again after
  // a close.
  EXPECT_EQ(port->write("x", 1), 1);
  port->close();
  EXPECT_TRUE(SerialPort::open({"", standIn}, portSettings(9600, u"8N1NF"), 1000));
}

}  // namespace
}  // namespace vantic
