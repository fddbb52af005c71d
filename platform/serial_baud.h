// Setting a baud rate that has no standard terminal speed constant, through
// the kernel's termios2 interface (kept apart: its header clashes with
// <termios.h>).
#pragma once

#include <cstdint>

namespace vantic {

// Asks the driver for exactly `rate` baud; false when it refuses.
bool setExactBaudRate(int fd, uint32_t rate);

}  // namespace vantic
