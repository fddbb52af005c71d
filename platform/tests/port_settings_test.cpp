#include "platform/port_settings.h"

#include <gtest/gtest.h>
#include <termios.h>

#include "platform/port_termios.h"
#include "platform/serial_port.h"
#include "pty_pair.h"

namespace vantic {
namespace {

namespace F = port_flags;

// Terminal attributes that the settings decide.
struct Line {
  tcflag_t size;
  bool parity, odd, parityCheck, twoStops, xonOut, xonIn, cts;
};

Line lineOf(const termios& t) {
  return {t.c_cflag & CSIZE,
          (t.c_cflag & PARENB) != 0,
          (t.c_cflag & PARODD) != 0,
          (t.c_iflag & INPCK) != 0,
          (t.c_cflag & CSTOPB) != 0,
          (t.c_iflag & IXON) != 0,
          (t.c_iflag & IXOFF) != 0,
          (t.c_cflag & CRTSCTS) != 0};
}

bool operator==(const Line& a, const Line& b) {
  return a.size == b.size && a.parity == b.parity && a.odd == b.odd && a.parityCheck == b.parityCheck &&
         a.twoStops == b.twoStops && a.xonOut == b.xonOut && a.xonIn == b.xonIn && a.cts == b.cts;
}

struct SettingsCase {
  const char16_t* text;
  uint32_t flags;
  Line line;  // on the device of deviceBefore()
};

// The device's line before the port opens: 8 data bits, odd parity checked,
// two stop bits, XON/XOFF.
constexpr Line kBefore = {CS8, true, true, true, true, true, true, false};

const SettingsCase kCases[] = {
    {u"8N1NF", 0, {CS8, false, false, false, false, false, false, false}},
    {u"7E2XT", F::kParityCheck | F::kXonXoffOutput | F::kXonXoffInput | F::kAbortOnError,
     {CS7, true, false, true, true, true, true, false}},
    {u"6o1cf", F::kParityCheck | F::kCtsOutputFlow, {CS6, true, true, true, false, false, false, true}},
    {u"8n2RF", F::kRtsEnable, {CS8, false, false, false, true, false, false, false}},
    // Longer texts are cut after five characters.
    {u"8N1NFX", 0, {CS8, false, false, false, false, false, false, false}},
    // Short and unknown characters keep the device's setting for their part;
    // abort on error takes upper case only.
    {u"7", 0, {CS7, true, true, true, true, true, true, false}},
    {u"", 0, kBefore},
    {u"5Z3Qt", 0, kBefore},
    {u"8?1", 0, {CS8, true, true, true, false, true, true, false}},
};

// The device's line before the port configures it.
termios deviceBefore() {
  termios t{};
  t.c_cflag = CS8 | PARENB | PARODD | CSTOPB;
  t.c_iflag = INPCK | IXON | IXOFF | ICRNL;
  t.c_oflag = OPOST;
  t.c_lflag = ECHO | ICANON | ISIG;
  return t;
}

TEST(PortSettingsTest, SettingsTextsSetTheirPartsAndKeepTheRest) {
  for (const SettingsCase& c : kCases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    PortSettings s = portSettings(9600, c.text);
    EXPECT_EQ(s.baudRate, 9600u);
    EXPECT_EQ(s.flags, c.flags);
    termios t = deviceBefore();
    applyPortSettings(t, s);
    Line got = lineOf(t);
    EXPECT_TRUE(got == c.line) << got.size << got.parity << got.odd << got.parityCheck << got.twoStops << got.xonOut
                               << got.xonIn << got.cts;
    // Always raw: no echo, no line editing, no translation of bytes.
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_iflag & ICRNL, 0u);
  }
}

TEST(PortSettingsTest, TheOpenConfiguresTheDevice) {
  // A pseudo-terminal keeps everything but data bits and parity, which it
  // fixes at 8 and none.
  testing::PtyPair pty;
  auto port = SerialPort::open({pty.devicePath(), nullptr}, portSettings(19200, u"7O2XT"), 0);
  ASSERT_TRUE(port);
  termios t;
  ASSERT_EQ(tcgetattr(pty.peer(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);
  EXPECT_NE(t.c_cflag & PARODD, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | INPCK), tcflag_t(IXON | IXOFF | INPCK));
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u);
}

TEST(PortSettingsTest, BaudRatesTheDriverRefusesFailTheOpen) {
  testing::PtyPair pty;
  // A rate with no standard speed is asked of the driver as it is.
  EXPECT_TRUE(SerialPort::open({pty.devicePath(), nullptr}, portSettings(31250, u"8N1NF"), 0));
  EXPECT_FALSE(SerialPort::open({pty.devicePath(), nullptr}, portSettings(0, u"8N1NF"), 0));
  // Nothing stays open after the failure: the port opens again.
  EXPECT_TRUE(SerialPort::open({pty.devicePath(), nullptr}, portSettings(115200, u"8N1NF"), 0));
}

}  // namespace
}  // namespace vantic
