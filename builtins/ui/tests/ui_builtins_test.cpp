// The family's rows that need no window: binding, the file filter rule, the
// slots and the device settings with and without a registry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "builtins/all_builtins.h"
#include "builtins/catalog/catalog.h"
#include "builtins/ui/ui_builtins.h"
#include "platform/device_files.h"
#include "platform/registry.h"
#include "vm/machine.h"

namespace vantic {
namespace {

// Each test gets a Machine with every built-in bound. Unless a test sets a service, no UiHost or
// DeviceFiles is present, so the rows take their host-less paths.
class UiRows : public ::testing::Test {
 protected:
  UiRows() { bindAllBuiltins(machine.builtins()); }

  // Finds the row by catalog name and copies the arguments into a fixed array. It then runs the
  // handler bound at the row's index. `before` seeds the result, so a test can see whether a
  // handler left it untouched.
  Value call(std::string_view name, std::initializer_list<Value> args, Value before = Value()) {
    const catalog::Row* row = catalog::findByName(name);
    EXPECT_NE(row, nullptr) << name;
    Value result = before;
    Value argv[8];
    int argc = 0;
    for (const Value& a : args) argv[argc++] = a;
    machine.builtins().row(row->index).handler(machine, result, argc, argv);
    return result;
  }

  void checkSettingsReadBack();

  Machine machine;
};

// The sleep lasts at least as long as asked, on the clock time_ticks reads.
TEST_F(UiRows, SleepLastsTheWholeTimeAsked) {
  for (int i = 0; i < 5; ++i) {
    auto start = std::chrono::steady_clock::now();
    // Five runs make a sleep that only sometimes returns early show up.
    call("evt_sleep", {Value::ofInt(30)});
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  }
}

TEST(FileFilters, ArgumentPairsThenAllDocuments) {
  auto filters = parseFileFilters(u"Text|*.txt");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].description, u"Text");
  EXPECT_EQ(filters[0].pattern, u"*.txt");
  EXPECT_EQ(filters[1].description, u"All Documents (*.*)");
  EXPECT_EQ(filters[1].pattern, u"*.*");

  EXPECT_TRUE(parseFileFilters(u"").empty());

  // An odd argument shifts the pairs, as the joined text reads.
  filters = parseFileFilters(u"Text");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].pattern, u"All Documents (*.*)");
  EXPECT_EQ(filters[1].description, u"*.*");
  EXPECT_EQ(filters[1].pattern, u"");
}

TEST_F(UiRows, SlotsOneToFour) {
  // Slot numbers outside 1 to 4 return 0 and write nothing; slot 1 is values[0] and slot 4 is
  // values[3].
  EXPECT_EQ(call("app_set_slot", {Value::ofInt(5), Value::ofInt(1)}).asInt(), 0);
  EXPECT_EQ(call("app_set_slot", {Value::ofInt(0), Value::ofInt(1)}).asInt(), 0);
  EXPECT_EQ(call("app_set_slot", {Value::ofInt(1), Value::ofInt(9)}).asInt(), 1);
  EXPECT_EQ(call("app_set_slot", {Value::ofInt(4), Value::ofInt(-3)}).asInt(), 1);
  EXPECT_EQ(machine.state<SlotTable>().values[0], 9);
  EXPECT_EQ(machine.state<SlotTable>().values[3], -3);
}

TEST_F(UiRows, PlatformQueries) {
  // An unknown parameter leaves the seeded result "kept" as it was.
  Value kept = call("sys_get_param", {Value::ofInt(999)}, Value::ofString(u"kept"));
  EXPECT_EQ(kept.textView(), u"kept");
  EXPECT_EQ(call("sys_get_param", {Value::ofInt(257)}).textView(), u"Linux");
  EXPECT_EQ(call("sys_platform_kind", {}).asInt(), 4);
  EXPECT_EQ(call("sys_set_param", {Value::ofInt(250), Value::ofInt(5)}).asInt(), 0);
}

TEST_F(UiRows, ExitSetsHaltAndClosePending) {
  call("app_exit", {});
  EXPECT_TRUE(machine.halt);
  EXPECT_TRUE(machine.closePending);
}

// With no UiHost service, each row returns its failure value: 0 or empty text.
TEST_F(UiRows, WithoutAHostEventsAndDialogsGiveTheirFailureValues) {
  EXPECT_EQ(call("evt_get", {Value::ofInt(1)}).asInt(), 0);
  EXPECT_EQ(call("con_confirm", {Value::ofString(u"x")}).asInt(), 0);
  EXPECT_EQ(call("con_open_file", {Value::ofString(u"")}).textView(), u"");
  EXPECT_EQ(call("evt_set_timer", {Value::ofInt(1), Value::ofInt(10)}).asInt(), 0);
}

// Each setting is read back after it was set; the two tests below run this
// with the registry of a device root and with the Machine's own memory.
void UiRows::checkSettingsReadBack() {
  // The defaults are read before any set. A set of 251 changes what 252 reads and a set of 253
  // changes what 254 reads, so each setting has a paired set and get number.
  EXPECT_EQ(call("sys_get_param", {Value::ofInt(252)}).asInt(), 180);
  EXPECT_EQ(call("sys_get_param", {Value::ofInt(254)}).asInt(), 300);
  EXPECT_EQ(call("sys_set_param", {Value::ofInt(251), Value::ofInt(60)}).asInt(), 1);
  EXPECT_EQ(call("sys_set_param", {Value::ofInt(253), Value::ofInt(900)}).asInt(), 1);
  EXPECT_EQ(call("sys_get_param", {Value::ofInt(252)}).asInt(), 60);
  EXPECT_EQ(call("sys_get_param", {Value::ofInt(254)}).asInt(), 900);

  // The flags start at 0 and follow app_set_sip, which returns 1 each time.
  EXPECT_EQ(call("app_sip_flags", {}).asInt(), 0);
  EXPECT_EQ(call("app_set_sip", {Value::ofInt(1)}).asInt(), 1);
  EXPECT_EQ(call("app_sip_flags", {}).asInt(), 1);
  EXPECT_EQ(call("app_set_sip", {Value::ofInt(0)}).asInt(), 1);
  EXPECT_EQ(call("app_sip_flags", {}).asInt(), 0);

  EXPECT_EQ(call("sys_enable_keyboard", {Value::ofInt(0)}).asInt(), 1);
}

TEST_F(UiRows, DeviceSettingsLiveInTheMachineWithoutARegistry) {
  checkSettingsReadBack();
}

TEST_F(UiRows, DeviceSettingsLiveInTheRegistryOfTheDeviceRoot) {
  // The process id in the name keeps parallel test processes apart. The root is removed first to
  // clear what an earlier failed run left, and removed again at the end.
  auto root = std::filesystem::temp_directory_path() / ("vantic-ui-settings-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  DeviceFiles files(root.string());
  // With DeviceFiles registered, the settings rows store their values in the registry under this
  // root rather than in the Machine.
  machine.setService<DeviceFiles>(&files);
  checkSettingsReadBack();

  // Another runtime on the same device reads what this one set.
  Registry registry(files);
  uint32_t value = 0;
  // readNumber returns 0 when it finds the value. The idle timeout shows the 60 set through
  // parameter 251, and Enabled shows the 0 passed to sys_enable_keyboard.
  EXPECT_EQ(registry.readNumber(RegistryRoot::LocalMachine, u"System\\Vantic\\Power", u"BatteryIdleTimeout", value), 0);
  EXPECT_EQ(value, 60u);
  EXPECT_EQ(registry.readNumber(RegistryRoot::LocalMachine, u"System\\Vantic\\Keyboard", u"Enabled", value), 0);
  EXPECT_EQ(value, 0u);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace vantic
