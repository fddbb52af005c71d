/*
 * Tests the serial-port rows against a pseudo-terminal pair. The fixture maps `COM1:` in the
 * registry to the pty's device path and installs a `RecordedEvents` as the machine's
 * `PortEventSink`, so that events from the background watch are captured. The test and the watch's
 * thread share that recorder through its mutex and condition variable. The tests cover opening by
 * name and by registry entry, reading and writing through the generic file rows, the control rows,
 * a blocking wait on the calling thread, the background watch, and shutdown.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "builtins/system/serial_builtins.h"
#include "builtins/system/serial_watch.h"
#include "files_fixture.h"
#include "platform/port_names.h"
#include "platform/registry.h"
#include "platform/tests/pty_pair.h"

namespace vantic {
namespace {

using testing::integer;
using testing::text;

// Port events as the host would queue them.
class RecordedEvents : public PortEventSink {
 public:
  // This can run on the watch's own thread, so the lock keeps `events_` consistent with `awaited`,
  // and `notify_all` wakes a test blocked there.
  void portEvent(uint32_t mask, int32_t handle) override {
    std::lock_guard lock(mutex_);
    events_.push_back({mask, handle});
    arrived_.notify_all();
  }
  // The events so far, after waiting up to `ms` for at least `count`.
  std::vector<std::pair<uint32_t, int32_t>> awaited(size_t count, int ms = 2000) {
    std::unique_lock lock(mutex_);
    // `wait_for` also returns when the time runs out, so the copy can hold fewer than `count`
    // events; for example, `awaited(2, 100)` after a single event returns one entry after about
    // 100 ms. Callers check the size.
    arrived_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return events_.size() >= count; });
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<uint32_t, int32_t>> events_;
};

class SerialRows : public testing::FilesTest {
 protected:
  // The mapping is written before any test body runs, so `COM1:` always resolves to this test's
  // pty.
  SerialRows() {
    mapPort(u"COM1:", pty.devicePath());
    machine.setService<PortEventSink>(&events);
  }

  // The path is widened one char at a time into `char16_t`, which keeps ASCII device paths intact.
  // `ASSERT_EQ` in a void helper returns only from the helper, not from the test.
  void mapPort(std::u16string_view name, const std::string& device) {
    Registry registry(root.files());
    ASSERT_EQ(registry.writeText(RegistryRoot::LocalMachine, kPortsKey, name,
                                 std::u16string(device.begin(), device.end())),
              RegistryStatus::kSuccess);
  }
  void setMachineText(std::u16string_view key, std::u16string_view name, std::u16string_view value) {
    Registry registry(root.files());
    ASSERT_EQ(registry.writeText(RegistryRoot::LocalMachine, key, name, value), RegistryStatus::kSuccess);
  }

  // Returns the `ser_open` handle, or 0 when the open is refused.
  int32_t openCom1(int32_t timeoutMs = 1000, std::u16string_view name = u"COM1:") {
    return callInt("ser_open", {text(name), integer(9600), text(u"8N1NF"), integer(timeoutMs)});
  }

  testing::PtyPair pty;
  RecordedEvents events;
};

// --- opening ---------------------------------------------------------------------

TEST_F(SerialRows, PortsOpenByNameByRegisteredNumberAndOnlyOnce) {
  int32_t handle = openCom1();
  ASSERT_GT(handle, 0);
  // A second open of the same device is refused while the first holds it.
  EXPECT_EQ(openCom1(), 0);
  // `ser_open2` is refused on the held device too.
  EXPECT_EQ(callInt("ser_open2", {text(u"COM1:"), integer(9600), text(u"8N1NF"), integer(0)}), 0);
  call("file_close", {integer(handle)});

  // The first five characters name the port.
  handle = openCom1(1000, u"COM1:trailing");
  ASSERT_GT(handle, 0);
  call("file_close", {integer(handle)});

  // `ser_open_builtin` finds its port through this FriendlyName value, which ends in `COM1:`.
  setMachineText(u"Drivers\\BuiltIn\\Serial", u"FriendlyName", u"Serial Cable on COM1:");
  handle = callInt("ser_open_builtin", {integer(9600), text(u"8N1NF"), integer(0)});
  ASSERT_GT(handle, 0);
  call("file_close", {integer(handle)});

  Registry registry(root.files());
  // An IrDA port number of 1 leads `ser_open_ir` to the mapped COM1 device.
  ASSERT_EQ(registry.writeNumber(RegistryRoot::LocalMachine, u"Comm\\IrDA", u"Port", 1), RegistryStatus::kSuccess);
  handle = callInt("ser_open_ir", {integer(115200), text(u"8N1NF"), integer(0)});
  ASSERT_GT(handle, 0);
  call("file_close", {integer(handle)});

  // Failures give 0: no name, a name that is no port, a device that is
  // missing or not a terminal, a settings record the device refuses.
  mapPort(u"COM7:", "/dev/null");
  EXPECT_EQ(callInt("ser_open", {text(u""), integer(9600), text(u"8N1NF"), integer(0)}), 0);
  EXPECT_EQ(callInt("ser_open", {text(u"LPT1:"), integer(9600), text(u"8N1NF"), integer(0)}), 0);
  EXPECT_EQ(callInt("ser_open", {text(u"COM0:"), integer(9600), text(u"8N1NF"), integer(0)}), 0);
  EXPECT_EQ(callInt("ser_open", {text(u"COM7:"), integer(9600), text(u"8N1NF"), integer(0)}), 0);
  // A baud rate of 0 is refused.
  EXPECT_EQ(callInt("ser_open", {text(u"COM1:"), integer(0), text(u"8N1NF"), integer(0)}), 0);
  // ... and leave nothing open.
  EXPECT_GT(openCom1(), 0);
}

// --- reading and writing through the file rows --------------------------------------------

TEST_F(SerialRows, PortsAreTextMode0HandlesOfTheFileRows) {
  int32_t handle = openCom1(500);
  ASSERT_GT(handle, 0);
  // Registered with mode 0, which file_set_text_mode does not replace.
  call("file_set_text_mode", {integer(handle), integer(1)});
  EXPECT_EQ(callInt("file_text_mode", {integer(handle)}), 0);

  // Text goes out in Windows-1252.
  EXPECT_EQ(callInt("file_write_text", {integer(handle), text(u"\u00E9\u20ACa"), integer(3)}), 3);
  EXPECT_EQ(pty.receive(3), "\xE9\x80" "a");
  // The count of 2 limits what is sent; `receive` waits 100 ms and gets only `xy`.
  EXPECT_EQ(callInt("file_write_text", {integer(handle), text(u"xyz"), integer(2)}), 2);
  EXPECT_EQ(pty.receive(3, 100), "xy");

  pty.send("\xE9\x80" "b");
  EXPECT_EQ(callText("file_read_text", {integer(handle), integer(100)}), u"\u00E9\u20ACb");
  // Nothing came within the time-out: empty.
  EXPECT_EQ(callText("file_read_text", {integer(handle), integer(100)}), u"");

  // The integer goes out least significant byte first.
  EXPECT_EQ(callInt("file_write_int", {integer(handle), integer(0x04030201)}), 4);
  EXPECT_EQ(pty.receive(4), "\x01\x02\x03\x04");
  pty.send("\x7F");
  EXPECT_EQ(callInt("file_read_byte", {integer(handle)}), 0x7F);

  // A port has no size and no position.
  EXPECT_EQ(callInt("file_size", {integer(handle)}), -1);
  EXPECT_EQ(callInt("file_seek", {integer(handle), integer(0), integer(0)}), -1);

  call("file_close", {integer(handle)});
  // After the close the handle is unknown, so the row gives -1.
  EXPECT_EQ(callInt("file_write_text", {integer(handle), text(u"late"), integer(-1)}), -1);
}

// --- control rows ------------------------------------------------------------------------------

TEST_F(SerialRows, ControlRowsFailOnClosedAndNonPortHandles) {
  int32_t port = openCom1();
  ASSERT_GT(port, 0);
  // An escape code of 1000 is refused with 0, while 2 is accepted.
  EXPECT_EQ(callInt("ser_clear_error", {integer(port), integer(0)}), 0);
  EXPECT_NE(callInt("ser_escape", {integer(port), integer(2)}), 0);
  EXPECT_EQ(callInt("ser_escape", {integer(port), integer(1000)}), 0);
  call("file_close", {integer(port)});

  put("plain.txt", "abc");
  int32_t file = open(u"plain.txt", 0, 0);
  ASSERT_GT(file, 0);
  // Checks a closed port, a plain file, 0, -1 and a handle never issued. Failure is -1 for
  // `ser_clear_error`, `ser_get_mask` and `ser_wait_event`, and 0 for the other rows.
  for (int32_t handle : {port, file, 0, -1, 12345}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(callInt("ser_clear_error", {integer(handle), integer(0)}), -1);
    EXPECT_EQ(callInt("ser_get_mask", {integer(handle)}), -1);
    EXPECT_EQ(callInt("ser_set_mask", {integer(handle), integer(1)}), 0);
    EXPECT_EQ(callInt("ser_escape", {integer(handle), integer(3)}), 0);
    EXPECT_EQ(callInt("ser_set_break", {integer(handle)}), 0);
    EXPECT_EQ(callInt("ser_clear_break", {integer(handle)}), 0);
    EXPECT_EQ(callInt("ser_wait_event", {integer(handle), integer(1)}), -1);
  }
}

TEST_F(SerialRows, AWaitOnTheVmThreadGivesTheEventOrEndsWhenTheProgramStops) {
  int32_t handle = openCom1();
  ASSERT_GT(handle, 0);
  // The mask is kept as given: 0x1 | 0x100 reads back as 0x101.
  EXPECT_NE(callInt("ser_set_mask", {integer(handle), integer(0x1 | 0x100)}), 0);
  EXPECT_EQ(callInt("ser_get_mask", {integer(handle)}), 0x101);
  // The 50 ms delay lets the wait below block before the byte arrives.
  std::thread device([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pty.send("$");
  });
  EXPECT_EQ(callInt("ser_wait_event", {integer(handle), integer(1)}), 0x1);
  device.join();
  // The wait did not consume the byte; it is still there to read.
  EXPECT_EQ(callText("file_read_text", {integer(handle), integer(10)}), u"$");

  // A close request halts the program: the wait ends as failed.
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The halt comes from another thread while the wait blocks.
    machine.halt = true;
  });
  EXPECT_EQ(callInt("ser_wait_event", {integer(handle), integer(1)}), -1);
  closer.join();
}

// --- the background watch -------------------------------------------------------------------

TEST_F(SerialRows, TheBackgroundWatchDeliversOneEventThenEnds) {
  int32_t handle = openCom1();
  ASSERT_GT(handle, 0);
  ASSERT_NE(callInt("ser_set_mask", {integer(handle), integer(0x1)}), 0);
  // A second argument of 0 starts the background watch and returns 0 at once.
  EXPECT_EQ(callInt("ser_wait_event", {integer(handle), integer(0)}), 0);
  // A second request while the first watch waits starts nothing.
  EXPECT_EQ(callInt("ser_wait_event", {integer(handle), integer(0)}), 0);
  pty.send("?");
  auto got = events.awaited(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], std::make_pair(uint32_t(0x1), handle));
  // The watch keeps the mask of the event it delivered.
  EXPECT_EQ(serialWatch(machine).eventMask(), 0x1u);
  // A 100 ms wait for a second event finds none: the watch stopped after one.
  EXPECT_EQ(events.awaited(2, 100).size(), 1u);

  // Closing the watched port ends the next watch with the mask 0.
  EXPECT_EQ(callText("file_read_text", {integer(handle), integer(10)}), u"?");
  while (serialWatch(machine).isRunning()) std::this_thread::yield();
  EXPECT_EQ(callInt("ser_wait_event", {integer(handle), integer(0)}), 0);
  call("file_close", {integer(handle)});
  got = events.awaited(2);
  ASSERT_EQ(got.size(), 2u);
  // Closing ends the watch with mask 0 and the port's handle.
  EXPECT_EQ(got[1], std::make_pair(uint32_t(0), handle));
}

TEST_F(SerialRows, ShutdownEndsAWatchWithoutAnEventAndClosesItsPort) {
  int32_t handle = openCom1();
  ASSERT_GT(handle, 0);
  ASSERT_NE(callInt("ser_set_mask", {integer(handle), integer(0x1)}), 0);
  EXPECT_EQ(callInt("ser_wait_event", {integer(handle), integer(0)}), 0);
  auto start = std::chrono::steady_clock::now();
  // Nothing is sent, so the watch is still blocked; shutdown must end it within a second.
  shutDownSerialPorts(machine);
  EXPECT_LT(testing::millisecondsSince(start), 1000);
  EXPECT_FALSE(serialWatch(machine).isRunning());
  // Unlike a close, shutdown delivers no event at all, not even mask 0.
  EXPECT_TRUE(events.awaited(1, 100).empty());
  // The port was closed: the device is free again, and no watch starts.
  int32_t again = openCom1();
  EXPECT_GT(again, 0);
  EXPECT_NE(callInt("ser_set_mask", {integer(again), integer(0x1)}), 0);
  // The row still returns 0, but after shutdown no watch runs.
  EXPECT_EQ(callInt("ser_wait_event", {integer(again), integer(0)}), 0);
  EXPECT_FALSE(serialWatch(machine).isRunning());
}

}  // namespace
}  // namespace vantic
