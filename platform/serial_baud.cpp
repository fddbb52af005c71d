/*
 * Clears the input and output speed codes and sets BOTHER in both, so the driver takes the rate
 * from c_ispeed and c_ospeed.
 */
#include "platform/serial_baud.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace vantic {

bool setExactBaudRate(int fd, uint32_t rate) {
  struct termios2 t;
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = rate;
  t.c_ospeed = rate;
  return ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace vantic
