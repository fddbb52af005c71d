// The parts of a bus address "dbus:session:SERVICE/OBJECT/PATH#INTERFACE".
#pragma once

#include <optional>
#include <string_view>

#include <QString>

namespace vantic {

struct BusAddress {
  bool systemBus = false;
  QString service;
  QString path;
  QString interface;  // empty: every interface of the object
};

// None when the text is not such an address: the bus must be "session" or
// "system", the service must not be empty, the path must be a valid object
// path and the interface, when given, a valid interface name.
std::optional<BusAddress> parseBusAddress(std::u16string_view text);

}  // namespace vantic
