// Whether a message bus answers at all, asked before Qt D-Bus connects to
// it: Qt's connect waits for a bus that accepts the connection but never
// speaks for as long as the bus library's own time-out, and cannot be
// interrupted. The probe connects to the bus's socket itself, opens the
// authentication as every client does, and waits a bounded time for any
// answer, ending early when told to stop.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace vantic {

enum class BusProbe {
  Answers,      // the bus answered: Qt may connect
  Silent,       // connected, but no answer within the time
  Unreachable,  // nothing to connect to (no such socket, refused)
  Unknown,      // an address of a kind this probe does not try: Qt decides
};

// The address the bus library uses: $DBUS_SESSION_BUS_ADDRESS, else the
// socket "bus" in $XDG_RUNTIME_DIR; $DBUS_SYSTEM_BUS_ADDRESS, else the
// system's socket. Empty when there is none.
std::string busAddressOf(bool systemBus);

// Tries the "unix:path=" and "unix:abstract=" entries of a bus address in
// order (entries are separated by ";", values may hold %XX escapes): the
// first that takes the connection is asked, for at most `limit` or until
// `stop` returns true (then Silent). Unknown for an empty address, or when
// none took it and some entry is of another kind.
BusProbe probeBus(std::string_view address, std::chrono::milliseconds limit, const std::function<bool()>& stop);

}  // namespace vantic
