// The serial and infrared port built-ins (ser_...): opening ports by name,
// the built-in port and the infrared port, event masks and waits, escape
// functions, break and error state. Ports are handles of the file table;
// the file rows read, write and close them.
#pragma once

#include <span>

#include "vm/builtin_table.h"

namespace vantic {

class Machine;

std::span<const BuiltinBinding> serialBuiltins();

// Shutdown: stops the background watch without an event and closes the port
// it watched. Called by the host before its main window goes.
void shutDownSerialPorts(Machine& machine);

}  // namespace vantic
