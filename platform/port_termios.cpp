#include "platform/port_termios.h"

namespace vantic {

void applyPortSettings(termios& t, const PortSettings& s) {
  t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IMAXBEL);
  t.c_oflag &= ~tcflag_t(OPOST);
  t.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CREAD | CLOCAL;
  // Reads never block (the port waits with poll), but a device program on the
  // other end of a stand-in shares these attributes: one byte ends its read.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (s.setsDataBits) {
    static constexpr tcflag_t kSizes[] = {CS6, CS7, CS8};
    t.c_cflag = (t.c_cflag & ~tcflag_t(CSIZE)) | kSizes[s.dataBits - 6];
  }
  if (s.setsParity) {
    t.c_cflag &= ~tcflag_t(PARENB | PARODD);
    if (s.parity != PortParity::None) t.c_cflag |= PARENB;
    if (s.parity == PortParity::Odd) t.c_cflag |= PARODD;
    if (s.flags & port_flags::kParityCheck) t.c_iflag |= INPCK;
    else t.c_iflag &= ~tcflag_t(INPCK);
  }
  if (s.setsStopBits) {
    if (s.stopBits == PortStopBits::Two) t.c_cflag |= CSTOPB;
    else t.c_cflag &= ~tcflag_t(CSTOPB);
  }
  if (s.setsFlowControl) {
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    if (s.flags & port_flags::kXonXoffOutput) t.c_iflag |= IXON;
    if (s.flags & port_flags::kXonXoffInput) t.c_iflag |= IXOFF;
    if (s.flags & port_flags::kCtsOutputFlow) t.c_cflag |= CRTSCTS;
    else t.c_cflag &= ~tcflag_t(CRTSCTS);
  }
}

}  // namespace vantic
