// Objects on the session or system bus as automation objects.
//
// Creating one asks the object for its introspection data; the members of
// the named interface get the numbers 1, 2, ... in the order listed.
// Properties are read and written through org.freedesktop.DBus.Properties,
// methods are called with the arguments converted to the types the member
// declares (bus_values.h). Failures come back as the dispatch codes: an
// unknown member "member not found", wrong arguments "type mismatch", any
// other bus error an exception whose description is the error's name and
// message.
#pragma once

#include <chrono>
#include <functional>

#include "platform/automation/automation_object.h"

namespace vantic {

//
// Every wait on a bus is bounded: before Qt D-Bus first connects to a bus,
// a probe (bus_probe.h) makes sure within `connect` that the bus answers at
// all; each call then gives up after `call` (the bus's usual 25 seconds) as
// failed with org.freedesktop.DBus.Error.NoReply. Both waits also end, as
// failed, as soon as the stop request says so (a close of the runtime).
class DbusObjects : public BusObjects {
 public:
  struct Limits {
    std::chrono::milliseconds connect{3000};
    std::chrono::milliseconds call{25000};
  };
  DbusObjects();
  explicit DbusObjects(Limits limits);

  // `stop` is asked while a wait goes on; true ends it.
  void stopWaitingWhen(std::function<bool()> stop) { stop_ = std::move(stop); }

  std::unique_ptr<AutomationObject> open(std::u16string_view address) override;

 private:
  bool reachable(bool systemBus);

  Limits limits_;
  std::function<bool()> stop_;
  bool connected_[2] = {false, false};  // by bus: session, system
};

}  // namespace vantic
