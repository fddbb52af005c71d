// An automation object: members found by name, then read, written or
// called by number with variant arguments. The runtime keeps these behind
// the integers applets hold; an in-process server's dispatch interface and
// an object on the message bus are the two kinds.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "vantic/automation.h"

namespace vantic {

class AutomationObject {
 public:
  virtual ~AutomationObject() = default;

  // The member number of one name (GetIDsOfNames with the user's locale).
  virtual VnResult memberId(std::u16string_view name, int32_t& id) = 0;
  // Invoke with the interface argument IID_NULL. `result`, `exception` and
  // `argumentError` may be null; the caller frees what they receive.
  virtual VnResult invoke(int32_t member, uint32_t locale, uint16_t flags, VnDispParams& params,
                          VnVariant* result, VnExcepInfo* exception, uint32_t* argumentError) = 0;
};

// Objects on a message bus, reached by an address such as
// "dbus:session:SERVICE/OBJECT/PATH#INTERFACE". The runtime lends one to the
// automation built-ins when it can reach a bus.
class BusObjects {
 public:
  virtual ~BusObjects() = default;
  // Null when the address is malformed or the object cannot be reached.
  virtual std::unique_ptr<AutomationObject> open(std::u16string_view address) = 0;
};

}  // namespace vantic
