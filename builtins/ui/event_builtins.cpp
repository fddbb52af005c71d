// Events, timers, the application's state and the device's settings.
#include "builtins/ui/event_builtins.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "builtins/ui/control_host.h"
#include "builtins/ui/device_settings.h"
#include "builtins/ui/ui_builtins.h"
#include "builtins/ui/window_messages.h"
#include "vm/machine.h"

namespace vantic {
namespace {

// Null when the Machine has no user interface; every built-in below then returns 0, an empty value
// or nothing.
UiHost* host(Machine& m) { return m.service<UiHost>(); }

// --- events ---------------------------------------------------------------

void evtGet(Machine& m, Value& result, int, Value* args) {
  UiHost* h = host(m);
  // A first argument of exactly 1 makes the fetch block until a message is queued; any other value
  // returns at once.
  result.setInt(h ? h->events().fetch(args[0].asInt(), *h) : EV_NONE);
}

void evtGetDetails(Machine& m, Value& result, int, Value* args) {
  UiHost* h = host(m);
  int32_t code = h ? h->events().fetch(args[0].asInt(), *h) : EV_NONE;
  result.setInt(code);
  if (code == EV_NONE) return;
  const QueuedMessage& last = h->events().state().lastFetched;
  uint32_t address = uint32_t(args[1].asInt());
  // The four fields are written to consecutive cells starting at the address in the second
  // argument: the window's identifier, the message number, wParam and lParam.
  const int32_t fields[] = {h->windowId(last.window), last.message, int32_t(last.wParam), last.lParam};
  for (int32_t field : fields) m.write(address++, Value::ofInt(field));
}

// Accessors for one detail of the last event; `clear` empties it after reading.
template <std::atomic<uint16_t> EventState::*Field>
uint16_t takeDetail(Machine& m) {
  UiHost* h = host(m);
  // The exchange reads and clears the detail in one atomic step, so a second call returns 0 until
  // the input thread stores a new value.
  return h ? (h->events().state().*Field).exchange(0) : 0;
}

void evtKey(Machine& m, Value& result, int, Value*) { result.setChar(takeDetail<&EventState::key>(m)); }
void evtId(Machine& m, Value& result, int, Value*) { result.setInt(takeDetail<&EventState::eventId>(m)); }
void evtSourceId(Machine& m, Value& result, int, Value*) { result.setInt(takeDetail<&EventState::sourceId>(m)); }
void evtNotifyCode(Machine& m, Value& result, int, Value*) { result.setInt(takeDetail<&EventState::notifyCode>(m)); }

void evtPenX(Machine& m, Value& result, int, Value*) {
  UiHost* h = host(m);
  // The pen position is only loaded, not cleared, so repeated reads return the same coordinates.
  result.setInt(h ? h->events().state().penX.load() : 0);
}

void evtPenY(Machine& m, Value& result, int, Value*) {
  UiHost* h = host(m);
  result.setInt(h ? h->events().state().penY.load() : 0);
}

void evtWaitPen(Machine& m, Value& result, int, Value*) {
  UiHost* h = host(m);
  if (!h) return result.setInt(0);
  // Blocks without a limit until a pen-up is handed to this wait.
  h->events().waits().waitForPen(-1);
  result.setInt(h->events().state().eventId.exchange(0));
}

void evtWaitChar(Machine& m, Value& result, int, Value*) {
  UiHost* h = host(m);
  if (!h) return result.setChar(0);
  // The character is stored in key before the wait is signalled, so the exchange here sees it.
  h->events().waits().waitForChar(-1);
  result.setChar(h->events().state().key.exchange(0));
}

void evtPost(Machine& m, Value&, int, Value* args) {
  if (UiHost* h = host(m)) {
    QueuedMessage message;
    ControlHost* windows = m.service<ControlHost>();
    // The message goes to the main window's handle, or to handle 0 when there is no ControlHost or
    // no such window.
    message.window = windows ? windows->findWindowById(kMainWindowId) : 0;
    message.message = args[0].asInt();
    // Only the message number is set; wParam and lParam stay 0. The message is put directly, so
    // the message wait is not signalled.
    h->events().queue().put(message);
  }
}

void evtResetQueue(Machine& m, Value&, int, Value*) {
  if (UiHost* h = host(m)) h->events().queue().reset();
}

void evtSetTimer(Machine& m, Value& result, int, Value* args) {
  UiHost* h = host(m);
  // Returns 0 when there is no host.
  result.setInt(h ? h->setTimer(uint32_t(args[0].asInt()), args[1].asInt()) : 0);
}

void evtKillTimer(Machine& m, Value& result, int, Value* args) {
  UiHost* h = host(m);
  result.setInt(h ? h->killTimer(uint32_t(args[0].asInt())) : 0);
}

// Sleeps in short slices so that a close request ends a long sleep: the
// program then stops right after it, as it would after any instruction. A
// negative time sleeps not at all. What is left is kept in the clock's own
// precision: rounded down to milliseconds, the last fraction of one would
// be cut off the sleep.
void evtSleep(Machine& m, Value&, int, Value* args) {
  using namespace std::chrono;
  // A negative time is clamped to 0, so end is now and the loop exits on its first check.
  auto end = steady_clock::now() + milliseconds(std::max(0, args[0].asInt()));
  // The halt flag is checked before each slice, so a halt ends the sleep within about 20 ms.
  while (!m.halt) {
    steady_clock::duration left = end - steady_clock::now();
    if (left <= steady_clock::duration::zero()) break;
    std::this_thread::sleep_for(std::min<steady_clock::duration>(left, milliseconds(20)));
  }
}

// evt_pen_x2, evt_pen_y2 and evt_id2 bind the same functions as the names without the 2.
constexpr BuiltinBinding kEventBindings[] = {
    {"evt_get", evtGet},
    {"evt_get_details", evtGetDetails},
    {"evt_key", evtKey},
    {"evt_pen_x", evtPenX},
    {"evt_pen_y", evtPenY},
    {"evt_pen_x2", evtPenX},
    {"evt_pen_y2", evtPenY},
    {"evt_id", evtId},
    {"evt_id2", evtId},
    {"evt_source_id", evtSourceId},
    {"evt_notify_code", evtNotifyCode},
    {"evt_wait_pen", evtWaitPen},
    {"evt_wait_char", evtWaitChar},
    {"evt_post", evtPost},
    {"evt_reset_queue", evtResetQueue},
    {"evt_set_timer", evtSetTimer},
    {"evt_kill_timer", evtKillTimer},
    {"evt_sleep", evtSleep},
};

// --- application ----------------------------------------------------------

// Ends the program: it stops after this instruction, its exit handler runs
// and the window closes.
void requestExit(Machine& m) {
  // Sets both flags: closePending for the exit handler and window close, halt to stop after this
  // instruction.
  m.closePending = true;
  m.halt = true;
}

void appSetTitle(Machine& m, Value&, int, Value* args) {
  UiHost* h = host(m);
  if (!h) return;
  std::u16string_view title = args[0].textView();
  // Titles are cut to 255 UTF-16 code units.
  if (title.size() > 255) title = title.substr(0, 255);
  // When another runtime is activated for this title, this program exits and its own title is left
  // unchanged.
  if (h->activateOtherRuntime(title)) {
    requestExit(m);
  } else {
    h->setTitle(title);
  }
}

void appPath(Machine& m, Value& result, int, Value*) {
  UiHost* h = host(m);
  result.setString(h ? h->appletPath() : std::u16string());
}

void appScreenWidth(Machine& m, Value& result, int, Value*) {
  UiHost* h = host(m);
  result.setInt(h ? h->screenWidth() : 0);
}

void appScreenHeight(Machine& m, Value& result, int, Value*) {
  UiHost* h = host(m);
  result.setInt(h ? h->screenHeight() : 0);
}

void appExit(Machine& m, Value&, int, Value*) { requestExit(m); }

void appWaitCursor(Machine& m, Value&, int, Value* args) {
  // The first argument becomes the message's wParam.
  if (ControlHost* h = m.service<ControlHost>()) h->sendPrivate({HM_SETWAITCURSOR, uint32_t(args[0].asInt()), 0});
}

void appSetSip(Machine& m, Value& result, int, Value* args) {
  uint32_t flags = readDeviceSetting(m, DeviceSetting::InputPanelFlags);
  // Only bit 0 changes and the other bits are kept: flags 6 become 7 with a non-zero argument, and
  // 7 becomes 6 with a zero argument.
  flags = args[0].asInt() ? (flags | 1u) : (flags & ~1u);
  // Returns 1 when the write succeeded, else 0.
  result.setInt(writeDeviceSetting(m, DeviceSetting::InputPanelFlags, flags) ? 1 : 0);
}

void appSipFlags(Machine& m, Value& result, int, Value*) {
  result.setInt(int32_t(readDeviceSetting(m, DeviceSetting::InputPanelFlags)));
}

void appSetSlot(Machine& m, Value& result, int, Value* args) {
  int32_t slot = args[0].asInt();
  // Slots are numbered 1 to 4 and stored at indices 0 to 3; any other number returns 0 and writes
  // nothing.
  if (slot < 1 || slot > 4) return result.setInt(0);
  m.state<SlotTable>().values[slot - 1] = args[1].asInt();
  result.setInt(1);
}

// --- device state ---------------------------------------------------------

constexpr std::u16string_view kPlatformType = u"Linux";

void sysKeyEvent(Machine& m, Value&, int, Value* args) {
  if (UiHost* h = host(m))
    h->synthesizeKey(uint8_t(args[0].asInt()), uint8_t(args[1].asInt()), uint32_t(args[2].asInt()),
                     uint32_t(args[3].asInt()));
}

void sysGetParam(Machine& m, Value& result, int, Value* args) {
  switch (args[0].asInt()) {
    // The key numbers that read the idle time-outs differ from those that write them in
    // sysSetParam.
    case 252: result.setInt(int32_t(readDeviceSetting(m, DeviceSetting::BatteryIdleTimeout))); break;
    case 254: result.setInt(int32_t(readDeviceSetting(m, DeviceSetting::ExternalIdleTimeout))); break;
    case 257: result.setString(kPlatformType); break;
    // An unknown key leaves the result untouched.
    default: break;
  }
}

void sysSetParam(Machine& m, Value& result, int, Value* args) {
  uint32_t value = uint32_t(args[1].asInt());
  switch (args[0].asInt()) {
    case 251: result.setInt(writeDeviceSetting(m, DeviceSetting::BatteryIdleTimeout, value) ? 1 : 0); break;
    case 253: result.setInt(writeDeviceSetting(m, DeviceSetting::ExternalIdleTimeout, value) ? 1 : 0); break;
    // An unknown key returns 0.
    default: result.setInt(0); break;
  }
}

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  // Only ASCII A to Z are folded to lower case; every other code unit must match exactly.
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
           return lower(x) == lower(y);
         });
}

void sysPlatformKind(Machine&, Value& result, int, Value*) {
  constexpr std::u16string_view kKinds[] = {u"HPC", u"Palm PC", u"Jupiter"};
  // The result is the matching name's position plus 1, or 4 when none matches; "Linux" matches
  // none, so the result is always 4.
  int32_t kind = 4;
  for (int32_t i = 0; i < 3; ++i)
    if (equalsIgnoringCase(kPlatformType, kKinds[i])) kind = i + 1;
  result.setInt(kind);
}

void sysEnableKeyboard(Machine& m, Value& result, int, Value* args) {
  // Any non-zero argument is stored as 1; the result is 1 when the write succeeded, else 0.
  result.setInt(writeDeviceSetting(m, DeviceSetting::KeyboardEnabled, args[0].asInt() ? 1 : 0) ? 1 : 0);
}

constexpr BuiltinBinding kApplicationBindings[] = {
    {"app_set_title", appSetTitle},
    {"app_path", appPath},
    {"app_screen_width", appScreenWidth},
    {"app_screen_height", appScreenHeight},
    {"app_exit", appExit},
    {"app_wait_cursor", appWaitCursor},
    {"app_set_sip", appSetSip},
    {"app_sip_flags", appSipFlags},
    {"app_set_slot", appSetSlot},
    {"sys_key_event", sysKeyEvent},
    {"sys_get_param", sysGetParam},
    {"sys_set_param", sysSetParam},
    {"sys_platform_kind", sysPlatformKind},
    {"sys_enable_keyboard", sysEnableKeyboard},
};

}  // namespace

// The spans view the static tables, so they stay valid for the whole run.
std::span<const BuiltinBinding> eventBuiltins() { return kEventBindings; }
std::span<const BuiltinBinding> applicationBuiltins() { return kApplicationBindings; }

}  // namespace vantic
