/*
 * The ser_ built-ins look up the port behind a file-table handle and pass each call on to it. A
 * bad handle answers 0, or -1 where 0 could be a real answer. Opening turns a name into a device
 * through the port map, the registry and the device files. It opens the device with settings made
 * from the baud and settings text, wraps it in a channel that gives up when the machine halts, and
 * records the handle in the file and text-mode tables. A wait runs here on the VM thread, or on
 * the Machine's single background watch, which reports later through the host's PortEventSink.
 */
#include <optional>
#include <string>

#include "builtins/system/file_handle_table.h"
#include "builtins/system/files.h"
#include "builtins/system/registry_builtins.h"
#include "builtins/system/serial_builtins.h"
#include "builtins/system/serial_watch.h"
#include "builtins/system/text_mode_table.h"
#include "platform/port_names.h"
#include "platform/port_settings.h"
#include "platform/serial_port.h"
#include "vm/machine.h"

namespace vantic {
namespace {

// Where the built-in and the infrared port's numbers are registered, below
// HKEY_LOCAL_MACHINE.
constexpr std::u16string_view kBuiltInPortKey = u"Drivers\\BuiltIn\\Serial";
constexpr std::u16string_view kBuiltInPortValue = u"FriendlyName";
constexpr std::u16string_view kInfraredPortKey = u"Comm\\IrDA";
constexpr std::u16string_view kInfraredPortValue = u"Port";

// Ports are text-mode 0: text goes out in the ANSI code page.
constexpr int32_t kPortTextMode = 0;

// The port behind a handle; null for a handle that is not an open port.
SerialPort* portOf(Machine& m, const Value& handle) {
  // The raw pointer is valid only while the handle stays in the file table; callers use it within
  // the one built-in call.
  const OpenFile* file = fileHandles(m).find(handle.asInt());
  return file && file->port() ? file->port()->port().get() : nullptr;
}

// Shared ownership lets the background watch keep the port object alive even if the applet closes
// the handle while the watch waits.
std::shared_ptr<SerialPort> sharedPortOf(Machine& m, const Value& handle) {
  const OpenFile* file = fileHandles(m).find(handle.asInt());
  return file && file->port() ? file->port()->port() : nullptr;
}

// A wait on the VM thread ends when the program is asked to stop.
SerialPort::GiveUp programStopping(Machine& m) {
  // Captures the Machine by reference, so the predicate must not outlive it. A relaxed load is
  // enough because only the flag itself is polled.
  return [&m] { return m.halt.load(std::memory_order_relaxed); };
}

// Opens the port `name` (its first five characters count) and gives its
// handle, or 0.
int32_t openPort(Machine& m, std::u16string_view name, const Value& baud, const Value& settings,
                 const Value& timeout) {
  // An empty name answers 0 before any lookup in the port map, registry or files.
  if (name.empty()) return 0;
  std::optional<PortDevice> device =
      portDevice(portKey(name), m.service<PortMap>(), &machineRegistry(m), machineFiles(m));
  if (!device) return 0;
  std::shared_ptr<SerialPort> port =
      SerialPort::open(*device, portSettings(uint32_t(baud.asInt()), settings.textView()), timeout.asInt());
  if (!port) return 0;
  // A table that gives no handle answers 0. The text mode is recorded only once a handle exists.
  int32_t handle = fileHandles(m).add(OpenFile(std::make_unique<SerialPortChannel>(port, programStopping(m))));
  if (handle == HandleNumbers::kNone) return 0;
  m.state<TextModeTable>().add(handle, kPortTextMode);
  return handle;
}

void serOpen(Machine& m, Value& result, int, Value* args) {
  result.setInt(openPort(m, args[0].textView(), args[1], args[2], args[3]));
}

// The port whose number the registry keeps under `key`, `value`.
void openRegisteredPort(Machine& m, Value& result, Value* args, std::u16string_view key, std::u16string_view value) {
  // There is no name argument here, so baud, settings and timeout sit at args[0..2] rather than
  // args[1..3].
  std::u16string name = portNameOf(registryPortNumber(machineRegistry(m), key, value));
  result.setInt(openPort(m, name, args[0], args[1], args[2]));
}

void serOpenBuiltIn(Machine& m, Value& result, int, Value* args) {
  openRegisteredPort(m, result, args, kBuiltInPortKey, kBuiltInPortValue);
}

void serOpenInfrared(Machine& m, Value& result, int, Value* args) {
  openRegisteredPort(m, result, args, kInfraredPortKey, kInfraredPortValue);
}

void serWaitEvent(Machine& m, Value& result, int, Value* args) {
  result.setInt(-1);
  // A zero second argument asks for the background watch. It answers 0 at once even when watch()
  // refuses because one is running, and the event comes later through the sink.
  if (args[1].asInt() == 0) {
    serialWatch(m).watch(sharedPortOf(m, args[0]), args[0].asInt(), m.service<PortEventSink>());
    result.setInt(0);
    return;
  }
  SerialPort* port = portOf(m, args[0]);
  if (!port) return;
  std::optional<uint32_t> events = port->waitEvent(programStopping(m));
  // A wait that gives up, or a port that fails, leaves -1.
  if (events) result.setInt(int32_t(*events));
}

void setSuccess(Value& result, bool ok) { result.setInt(ok ? 1 : 0); }

void serSetMask(Machine& m, Value& result, int, Value* args) {
  SerialPort* port = portOf(m, args[0]);
  setSuccess(result, port && port->setMask(uint32_t(args[1].asInt())));
}

void serGetMask(Machine& m, Value& result, int, Value* args) {
  SerialPort* port = portOf(m, args[0]);
  // -1 for a missing or closed port, because a mask of 0 is a valid answer.
  result.setInt(port && port->isOpen() ? int32_t(port->mask()) : -1);
}

void serEscape(Machine& m, Value& result, int, Value* args) {
  SerialPort* port = portOf(m, args[0]);
  setSuccess(result, port && port->escape(args[1].asInt()));
}

void serClearBreak(Machine& m, Value& result, int, Value* args) {
  SerialPort* port = portOf(m, args[0]);
  setSuccess(result, port && port->clearBreak());
}

void serSetBreak(Machine& m, Value& result, int, Value* args) {
  SerialPort* port = portOf(m, args[0]);
  setSuccess(result, port && port->setBreak());
}

void serClearError(Machine& m, Value& result, int, Value* args) {
  SerialPort* port = portOf(m, args[0]);
  // Passes clearError's value through unchanged, with -1 for a handle that is no port.
  result.setInt(port ? port->clearError() : -1);
}

constexpr BuiltinBinding kBindings[] = {
    {"ser_open", serOpen},
    {"ser_open2", serOpen},
    {"ser_open_builtin", serOpenBuiltIn},
    {"ser_open_ir", serOpenInfrared},
    {"ser_wait_event", serWaitEvent},
    {"ser_set_mask", serSetMask},
    {"ser_get_mask", serGetMask},
    {"ser_escape", serEscape},
    {"ser_clear_break", serClearBreak},
    {"ser_set_break", serSetBreak},
    {"ser_clear_error", serClearError},
};

}  // namespace

std::span<const BuiltinBinding> serialBuiltins() { return kBindings; }

void shutDownSerialPorts(Machine& machine) { serialWatch(machine).shutDown(); }

}  // namespace vantic
