// The terminal attributes of a port: raw bytes both ways, the receiver on,
// modem control lines not ending the session, then what the PortSettings
// set (data bits, parity and its check, stop bits, XON/XOFF and CTS flow).
// The baud rate and the RTS line are set apart (see SerialPort).
#pragma once

#include <termios.h>

#include "platform/port_settings.h"

namespace vantic {

void applyPortSettings(termios& t, const PortSettings& settings);

}  // namespace vantic
