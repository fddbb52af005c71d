/*
 * Runs the applet on the VM thread and records how it ended. run and whileRunning share runMutex_,
 * so a request either finishes before the run takes its last look at closePending or is refused
 * because active_ is already false.
 */
#include "host/vm_thread.h"

#include "vm/machine.h"

namespace vantic {

VmThread::VmThread(Machine& machine, InputWaits& waits, std::string appletPath, std::vector<uint8_t> applet,
                   std::function<void(bool)> finished, std::function<void()> closeWindow)
    : machine_(machine),
      waits_(waits),
      appletPath_(std::move(appletPath)),
      applet_(std::move(applet)),
      finished_(std::move(finished)),
      closeWindow_(std::move(closeWindow)) {}

VmThread::~VmThread() = default;

bool VmThread::whileRunning(const std::function<bool()>& request) {
  std::lock_guard lock(runMutex_);
  return active_ && request();
}

int VmThread::run() {
  bool ok = machine_.runApplet(applet_, appletPath_);
  // Drops the applet bytes once the run has used them.
  applet_ = {};
  bool closeNow;
  {
    // Clearing active_ and reading closePending under the same lock keeps a whileRunning request
    // from landing between the two.
    std::lock_guard lock(runMutex_);
    active_ = false;
    closeNow = machine_.closePending;
  }
  // succeeded_ is stored before ended_, so whoever sees programEnded() true also reads this run's
  // success.
  succeeded_ = ok;
  ended_ = true;
  if (finished_) finished_(ok);
  if (closeNow && closeWindow_) closeWindow_();
  return 0;
}

}  // namespace vantic
