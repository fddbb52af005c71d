// The automation rows against objects on a private session bus: the test
// starts its own dbus-daemon and a small service (bus_test_service.cpp).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "builtins/automation/tests/automation_fixture.h"
#include "platform/automation/dbus/bus_objects.h"
#include "platform/registry.h"

namespace vantic::testing {
namespace {

// The test service registers exactly this service name, object path and interface, so com_create
// on this address succeeds in every fixture; the part after '#' is the interface.
constexpr char16_t kAddress[] = u"dbus:session:org.vantic.TestService/org/vantic/Test#org.vantic.Test";

// A private session bus and the test service on it, for the whole program.
class PrivateBus : public ::testing::Environment {
 public:
  // The order matters: the daemon's address goes into the environment before this process first
  // uses QDBusConnection::sessionBus, and before the fork, so the service child inherits it and
  // both join the private bus rather than a desktop one.
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("vantic-bus-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    std::string config = (folder_ / "bus.conf").string();
    // The config listens on a socket in the private folder and allows any name to be owned and any
    // destination to be sent to, so the service can take its name without further policy.
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << folder_.string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n";
    // An empty address means the pipe, the fork or the daemon failed before printing a line.
    std::string address = startDaemon(config);
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    // The child replaces itself with the service and passes the well-known name to own as the
    // first argument.
    service_ = fork();
    if (service_ == 0) {
      execl(VANTIC_BUS_TEST_SERVICE, VANTIC_BUS_TEST_SERVICE, "org.vantic.TestService", static_cast<char*>(nullptr));
      // _exit, not exit or return, so a child whose exec failed never runs the parent's atexit
      // handlers or test code.
      _exit(127);
    }
    ASSERT_GT(service_, 0);
    // This is the first use of the session connection in this process, so it connects to the
    // address set just above.
    auto* bus = QDBusConnection::sessionBus().interface();
    ASSERT_NE(bus, nullptr);
    // Polls every 20 ms for up to 20 s; the service registers its object before its name, so once
    // the name is visible the object already answers.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!bus->isServiceRegistered(QStringLiteral("org.vantic.TestService")).value()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the test service did not come up";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // The service is stopped before the daemon it talks to; a pid that is still -1 was never started
  // and is skipped, and waitpid reaps each child.
  void TearDown() override {
    for (pid_t child : {service_, daemon_}) {
      if (child <= 0) continue;
      kill(child, SIGTERM);
      waitpid(child, nullptr, 0);
    }
    // The error_code overload keeps a failed removal from throwing during teardown.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  // Starts dbus-daemon in the foreground of a child and reads its address.
  std::string startDaemon(const std::string& config) {
    int out[2];
    if (pipe(out) != 0) return {};
    daemon_ = fork();
    if (daemon_ == 0) {
      // With --print-address the daemon writes its address as one line on standard output, which
      // now is the pipe.
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      std::string option = "--config-file=" + config;
      execlp("dbus-daemon", "dbus-daemon", "--nofork", "--print-address", option.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Closing the parent's write end lets the read below see end of file if the daemon dies
    // without printing, instead of blocking for ever.
    close(out[1]);
    std::string address;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') address += c;
    close(out[0]);
    return address;
  }

  // Holds the bus socket and config; removed with everything in it at teardown.
  std::filesystem::path folder_;
  pid_t daemon_ = -1;
  pid_t service_ = -1;
};

// Cells used: 0 for invoke results, 1 for property writes, 2 for property reads, 10 to stage
// arguments, 14 for member numbers, 15 for the object handle.
class BusAutomation : public AutomationTest {
 protected:
  void SetUp() override {
    AutomationTest::SetUp();
    // The bus service must be set before com_create, which needs it to open a dbus: address.
    machine.setService<BusObjects>(&bus);
    // Zeroed first so the handle read on the next lines can only come from com_create.
    put(15, i(0));
    ASSERT_EQ(call("com_create", {s(kAddress), i(int32_t(cell(15)))}).asInt(), 1);
    object = at(15).asInt();
  }

  // Preloads -1 and expects success; the name is streamed into the message of a failed lookup.
  int32_t id(std::u16string_view name) {
    put(14, i(-1));
    EXPECT_EQ(call("com_get_id", {i(object), s(name), i(int32_t(cell(14)))}).asInt(), 1) << std::string(name.begin(), name.end());
    return at(14).asInt();
  }
  // Preloading "untouched" makes a read that writes nothing visible, as the Names case checks.
  int32_t get(std::u16string_view name) {
    put(2, s(u"untouched"));
    return call("com_get", {i(object), i(id(name)), i(int32_t(cell(2)))}).asInt();
  }
  int32_t set(std::u16string_view name, const Value& value) {
    put(1, value);
    return call("com_put", {i(object), i(id(name)), i(int32_t(cell(1)))}).asInt();
  }
  void addArg(int32_t type, const Value& value) {
    put(10, value);
    call("com_add_arg", {i(type), i(int32_t(cell(10)))});
  }
  // Cell 0 starts as "untouched" so a failed call shows that nothing was stored; the row's own
  // return value goes to result when asked for.
  Value invoke(int32_t member, int32_t* result = nullptr) {
    put(0, s(u"untouched"));
    int32_t r = call("com_invoke", {i(object), i(member), i(int32_t(cell(0)))}).asInt();
    if (result) *result = r;
    return at(0);
  }
  // Compares type first, then text for strings and raw bits otherwise, so an int 3 and a float 3
  // never pass as the same.
  static void expectSame(const Value& got, const Value& expected) {
    EXPECT_EQ(got.type(), expected.type());
    if (expected.isString())
      EXPECT_EQ(got.textView(), expected.textView());
    else
      EXPECT_EQ(got.rawBits(), expected.rawBits());
  }

  // Default times; tests that need other connect or call times create their own DbusObjects.
  DbusObjects bus;
  int32_t object = 0;
};

// UInt 4000000000 does not fit a signed 32-bit cell and is expected as its 32-bit pattern, while
// Long -5000000000 is expected as a float.
TEST_F(BusAutomation, PropertiesAreReadAsTheirTypes) {
  struct Case {
    std::u16string_view name;
    Value value;
  };
  const Case cases[] = {
      {u"Byte", i(200)},
      {u"Flag", i(-1)},
      {u"Short", i(-300)},
      {u"UShort", i(60000)},
      {u"Int", i(-70000)},
      {u"UInt", i(int32_t(4000000000u))},
      {u"Long", Value::ofFloat(-5e9)},  // beyond 32 bits: a double
      {u"Double", Value::ofFloat(2.5)},
      {u"text", s(u"h\u00e9llo")},
      {u"Path", s(u"/org/vantic/Test")},
  };
  for (const Case& c : cases) {
    // The property name is streamed into the message of a failing case.
    EXPECT_EQ(get(c.name), 1) << std::string(c.name.begin(), c.name.end());
    expectSame(at(2), c.value);
  }
  // A list converts to nothing.
  EXPECT_EQ(get(u"Names"), 0);
  // A failed read leaves cell 2 as the get helper preloaded it.
  EXPECT_EQ(at(2).textView(), u"untouched");
}

// Each value is written in the property's declared type whatever the cell holds: the float -5
// reaches Short as -5 and the char 0x41 reaches Int as 65; the service refuses any value whose
// type differs from the one it holds.
TEST_F(BusAutomation, PropertiesAreWrittenInTheirDeclaredTypes) {
  struct Case {
    std::u16string_view name;
    Value written;
    Value read;
  };
  const Case cases[] = {
      {u"Byte", i(7), i(7)},
      {u"Flag", i(0), i(0)},
      {u"Short", Value::ofFloat(-5), i(-5)},
      {u"UShort", i(65535), i(65535)},
      {u"Int", Value::ofChar(0x41), i(65)},
      {u"UInt", i(5), i(5)},
      {u"Long", Value::ofFloat(6e9), Value::ofFloat(6e9)},
      {u"Double", i(3), Value::ofFloat(3)},
      {u"Text", s(u"abc"), s(u"abc")},
      {u"Path", s(u"/a/b"), s(u"/a/b")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(set(c.name, c.written), 1) << std::string(c.name.begin(), c.name.end());
    EXPECT_EQ(get(c.name), 1);
    expectSame(at(2), c.read);
  }
  // No accepted write may show an error box.
  EXPECT_TRUE(host.shown.empty());
}

// Byte 300 fails before any call with an overflow; Fixed is refused by the service itself, whose
// error name and message (the property name) follow "Error 0:".
TEST_F(BusAutomation, WritesTheObjectRefuses) {
  struct Case {
    std::u16string_view name;
    Value written;
    std::u16string_view message;
  };
  const Case cases[] = {
      {u"Byte", i(300), u"Member: Overflow while coercing argument values."},
      {u"Int", Value::ofFloat(1.5), u"Member: Type mismatch, argument 0."},
      {u"Text", i(5), u"Member: Type mismatch, argument 0."},
      {u"Path", s(u"not a path"), u"Member: Type mismatch, argument 0."},
      {u"Fixed", i(1), u"Member: Error 0: org.freedesktop.DBus.Error.PropertyReadOnly: Fixed"},
  };
  for (const Case& c : cases) {
    // Cleared each time so the size check counts only this case's box.
    host.shown.clear();
    EXPECT_EQ(set(c.name, c.written), 0);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].text, c.message);
    EXPECT_EQ(host.shown[0].caption, u"COM ERROR");
  }
}

// Describe takes twelve parameters; the first addArg fills the last one (any) and the last addArg
// fills byte, where 300 keeps its low 8 bits, 300 - 256 = 44.
TEST_F(BusAutomation, AMethodTakesArgumentsOfEachType) {
  // Appended from the last parameter to the first.
  addArg(8, s(u"x"));       // any (v)
  addArg(8, s(u"/p/q"));    // path
  addArg(8, s(u"t"));       // text
  addArg(5, Value::ofFloat(1.5));
  addArg(3, i(7));          // ulong
  addArg(3, i(-8));         // long
  addArg(3, i(9));          // uint
  addArg(3, i(-10));        // int
  addArg(3, i(11));         // ushort
  addArg(3, i(-12));        // short
  addArg(3, i(1));          // flag
  addArg(16, i(300));       // byte: 44
  int32_t result = -1;
  // The service describes each argument in parameter order, a variant as v(...) and the flag as
  // true.
  EXPECT_EQ(invoke(id(u"Describe"), &result).textView(), u"44 true -12 11 -10 9 -8 7 1.5 t /p/q v(x)");
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(BusAutomation, MethodResultsAndBusErrors) {
  // Appended last first: 2 is the divisor and 7 the dividend, and the service's integer division
  // gives 7 / 2 = 3.
  addArg(3, i(2));
  addArg(3, i(7));
  EXPECT_EQ(invoke(id(u"Divide")).asInt(), 3);

  // Arguments stay queued after an invoke, so they are cleared before the next call.
  call("com_clear_args", {});
  addArg(3, i(0));
  addArg(3, i(1));
  int32_t result = -1;
  // The service answers a zero divisor with an error; cell 0 keeps its preload and the bus error's
  // name and message appear in the box.
  EXPECT_EQ(invoke(id(u"Divide"), &result).textView(), u"untouched");
  EXPECT_EQ(result, 0);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].text, u"COMInvoke: Error 0: org.vantic.Error.DivisionByZero: cannot divide by zero");
}

// The service answers 10 per action plus 1 per hint, so empty text passed for the list and the
// dictionary gives 0, and one action gives 10.
TEST_F(BusAutomation, TextStandsForEmptyListsAndDictionaries) {
  addArg(8, s(u""));   // hints: an empty dictionary
  addArg(8, s(u""));   // actions: an empty list
  addArg(8, s(u"Hello"));
  EXPECT_EQ(invoke(id(u"Notify")).asInt(), 0);
  call("com_clear_args", {});
  addArg(8, s(u""));
  addArg(8, s(u"default"));  // one action
  addArg(8, s(u"Hello"));
  EXPECT_EQ(invoke(id(u"Notify")).asInt(), 10);
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(BusAutomation, UnknownMembersAndWrongArguments) {
  put(3, i(-4));
  // An unknown name gives 0 and leaves the cell as it was.
  EXPECT_EQ(call("com_get_id", {i(object), s(u"Nope"), i(int32_t(cell(3)))}).asInt(), 0);
  EXPECT_EQ(at(3).asInt(), -4);
  struct Case {
    int32_t member;
    std::vector<std::pair<int32_t, Value>> arguments;
    std::u16string_view message;
  };
  // "Vanished" is in the introspection data, so its number is found, but the service answers it as
  // an unknown method. In the Divide case "x", appended second, lands in the dividend and is
  // reported as argument 1.
  const Case cases[] = {
      {999, {}, u"COMInvoke: method or property not found."},
      // Listed by the object but not answered by it.
      {id(u"Vanished"), {}, u"COMInvoke: method or property not found."},
      {id(u"Divide"), {{3, i(1)}, {8, s(u"x")}}, u"COMInvoke: Type mismatch, argument 1."},
      {id(u"Divide"), {{3, i(1)}}, u"COMInvoke: Incorrect number of arguments."},
  };
  for (const Case& c : cases) {
    host.shown.clear();
    // Each case starts from an empty queue so earlier arguments cannot leak in.
    call("com_clear_args", {});
    for (const auto& [type, value] : c.arguments) addArg(type, value);
    int32_t result = -1;
    invoke(c.member, &result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].text, c.message);
  }
  // Reads fail silently.
  host.shown.clear();
  // An unknown member number fails without a box, unlike invoke and put.
  put(2, i(5));
  EXPECT_EQ(call("com_get", {i(object), i(999), i(int32_t(cell(2)))}).asInt(), 0);
  EXPECT_TRUE(host.shown.empty());
}

// The Stall calls the service has received.
int stalledCalls() {
  // Asks the service directly over this process's own session connection, not through the machine;
  // an error reply has no arguments and gives -1.
  QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.vantic.TestService"),
                                                    QStringLiteral("/org/vantic/Test"),
                                                    QStringLiteral("org.vantic.Test"), QStringLiteral("Stalled"));
  QDBusMessage reply = QDBusConnection::sessionBus().call(ask);
  return reply.arguments().isEmpty() ? -1 : reply.arguments().constFirst().toInt();
}

TEST_F(BusAutomation, ACallThatIsNeverAnsweredFailsWhenItsTimeIsOver) {
  // The first time bounds connecting, the second each call; 300 ms lets the unanswered Stall fail
  // quickly.
  DbusObjects shortCalls({std::chrono::seconds(3), std::chrono::milliseconds(300)});
  // The object made in SetUp belongs to the fixture's bus, so a new one is created through this
  // service.
  machine.setService<BusObjects>(&shortCalls);
  put(15, i(0));
  ASSERT_EQ(call("com_create", {s(kAddress), i(int32_t(cell(15)))}).asInt(), 1);
  object = at(15).asInt();
  int32_t result = -1;
  EXPECT_EQ(invoke(id(u"Stall"), &result).textView(), u"untouched");
  EXPECT_EQ(result, 0);
  ASSERT_EQ(host.shown.size(), 1u);
  // Only the start is checked because the rest of the text comes from Qt's timeout message.
  EXPECT_TRUE(host.shown[0].text.starts_with(u"COMInvoke: Error 0: org.freedesktop.DBus.Error.NoReply"))
      << std::string(host.shown[0].text.begin(), host.shown[0].text.end());
}

TEST_F(BusAutomation, ACloseRequestEndsAWaitForAnAnswer) {
  // Only the close request can end this wait; then no error box is shown.
  DbusObjects longCalls({std::chrono::seconds(3), std::chrono::hours(1)});
  // Waiting ends when this returns true, here once the machine is asked to halt.
  longCalls.stopWaitingWhen([this] { return machine.halt.load(); });
  machine.setService<BusObjects>(&longCalls);
  put(15, i(0));
  ASSERT_EQ(call("com_create", {s(kAddress), i(int32_t(cell(15)))}).asInt(), 1);
  object = at(15).asInt();
  // The member number and the count are taken before the thread starts, so a change in the count
  // can only come from the invoke below, which is then surely waiting.
  int32_t stall = id(u"Stall");
  int before = stalledCalls();
  std::thread closer([this, before] {
    while (stalledCalls() == before) std::this_thread::yield();
    // Set only after the service has received Stall, so the halt ends the wait for an answer
    // rather than an earlier step.
    machine.halt = true;
  });
  int32_t result = -1;
  EXPECT_EQ(invoke(stall, &result).textView(), u"untouched");
  closer.join();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(host.shown.empty());
}

// In order: an unowned name, a path the service does not serve, an interface it does not have, no
// path, an empty path segment and an unknown bus kind.
TEST_F(BusAutomation, ObjectsThatAreNotThereAreNotCreated) {
  const std::u16string_view addresses[] = {
      u"dbus:session:org.vantic.Missing/org/vantic/Test#org.vantic.Test",  // no such service
      u"dbus:session:org.vantic.TestService/org/vantic/Other#org.vantic.Test",
      u"dbus:session:org.vantic.TestService/org/vantic/Test#org.vantic.Other",
      u"dbus:session:org.vantic.TestService",
      u"dbus:session:org.vantic.TestService/org//Test#org.vantic.Test",
      u"dbus:elsewhere:org.vantic.TestService/org/vantic/Test",
  };
  for (std::u16string_view address : addresses) {
    put(1, i(-3));
    EXPECT_EQ(call("com_create", {s(address), i(int32_t(cell(1)))}).asInt(), 0)
        << std::string(address.begin(), address.end());
    // A refused creation writes no handle.
    EXPECT_EQ(at(1).asInt(), -3);
  }
}

TEST_F(BusAutomation, AProgIdMayNameABusObject) {
  Registry registry{root.files()};
  // The DBus key's default value holds a bus address, which com_create then opens when given the
  // ProgID.
  ASSERT_EQ(registry.writeText(RegistryRoot::ClassesRoot, u"Vantic.BusTest\\DBus", u"", kAddress), 0);
  put(1, i(0));
  EXPECT_EQ(call("com_create", {s(u"Vantic.BusTest"), i(int32_t(cell(1)))}).asInt(), 1);
  // Handles grow, so the new one is above the one made in SetUp.
  EXPECT_GT(at(1).asInt(), object);
  // Without an interface every interface of the object is searched.
  put(1, i(0));
  EXPECT_EQ(call("com_create", {s(u"dbus:session:org.vantic.TestService/org/vantic/Test"), i(int32_t(cell(1)))}).asInt(), 1);
}

}  // namespace
}  // namespace vantic::testing

int main(int argc, char** argv) {
  // QCoreApplication must exist before Qt D-Bus is used; the environment is registered so that one
  // daemon and one service serve every test, and the test framework takes ownership of it.
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new vantic::testing::PrivateBus);
  return RUN_ALL_TESTS();
}
