/*
 * Tests how port names resolve to serial device paths and how a port number is read from a
 * registry value. portDevice takes the key made by portKey and checks a run's own PortMap first,
 * then the registry's port entries, and otherwise uses the /dev/ttyS device numbered one below the
 * port. The fixture writes its values into a Registry kept under a temporary device root.
 * registryPortNumber turns a text value's digits, or a number value, into a port number, and
 * portNameOf builds a port name from a number.
 */
#include "platform/port_names.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "temp_device_root.h"

namespace vantic {
namespace {

class PortNamesTest : public ::testing::Test {
 protected:
  void setText(std::u16string_view key, std::u16string_view name, std::u16string_view text) {
    ASSERT_EQ(registry.writeText(RegistryRoot::LocalMachine, key, name, text), RegistryStatus::kSuccess);
  }
  // Gives nullopt when portDevice finds no device, and the device's path otherwise. When the
  // device's standIn flag is set, it gives a fixed label instead of the path.
  std::optional<std::string> pathOf(std::u16string_view name, const PortMap* map = nullptr) {
    auto device = portDevice(portKey(name), map, &registry, root.files());
    if (!device) return std::nullopt;
    return device->standIn ? "stand-in" : device->path;
  }

  testing::TempDeviceRoot root;
  Registry registry{root.files()};
};

TEST_F(PortNamesTest, PortNumbersComeFromTheDigitsOrTheNumberInTheRegistry) {
  setText(u"Drivers\\BuiltIn\\Serial", u"FriendlyName", u"Serial Cable on COM1:");
  setText(u"Comm\\IrDA", u"Port", u"Port 2 on COM3:");
  setText(u"Comm\\IrDA", u"Blank", u"no digits");
  ASSERT_EQ(registry.writeNumber(RegistryRoot::LocalMachine, u"Comm\\IrDA", u"Number", 7), RegistryStatus::kSuccess);
  RegistryKey key;
  ASSERT_EQ(registry.createKey(Registry::rootKey(RegistryRoot::LocalMachine), u"Comm\\IrDA", key), 0);
  // As a number these bytes would read as 4, but a binary value is neither text nor number and
  // yields 0.
  std::vector<uint8_t> binary{'4', 0, 0, 0};
  ASSERT_EQ(registry.setValue(key, u"Binary", RegistryType::kBinary, binary), 0);
  ASSERT_EQ(registry.setValue(key, u"Long", RegistryType::kText, std::vector<uint8_t>(600, '1')), 0);

  struct Case {
    std::u16string_view key, value;
    int32_t number;
  };
  // The digits in a text value are joined in order, so "Port 2 on COM3:" gives 23, and text with
  // no digits gives 0. A number value is used as it is.
  const Case cases[] = {
      {u"Drivers\\BuiltIn\\Serial", u"FriendlyName", 1},
      {u"Comm\\IrDA", u"Port", 23},
      {u"Comm\\IrDA", u"Number", 7},
      {u"Comm\\IrDA", u"Blank", 0},
      {u"Comm\\IrDA", u"Binary", 0},   // neither text nor number
      {u"Comm\\IrDA", u"Long", 0},     // longer than the 512-byte buffer
      {u"Comm\\IrDA", u"Missing", 0},
      {u"Comm\\Missing", u"Port", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(registryPortNumber(registry, c.key, c.value), c.number)
        << std::string(c.value.begin(), c.value.end());
  }
  // portNameOf writes the number into COM<n>:, and 0 is written like any other number.
  EXPECT_EQ(portNameOf(23), u"COM23:");
  EXPECT_EQ(portNameOf(0), u"COM0:");
}

TEST_F(PortNamesTest, NamesMapToTheRegistryThenToTheSerialDevices) {
  setText(kPortsKey, u"COM2:", u"/dev/ttyUSB0");
  setText(kPortsKey, u"COM12:", u"/dev/ttyACM1");
  setText(kPortsKey, u"COM3:", u"\\Windows\\fake-port");

  // With no mapping, port n resolves to /dev/ttyS(n-1), whatever the name's case and whether or
  // not it has a trailing colon.
  EXPECT_EQ(pathOf(u"COM1:"), "/dev/ttyS0");
  EXPECT_EQ(pathOf(u"com1"), "/dev/ttyS0");
  EXPECT_EQ(pathOf(u"COM2:"), "/dev/ttyUSB0");
  EXPECT_EQ(pathOf(u"com2:"), "/dev/ttyUSB0");
  // Only five characters count: "COM10:" is "COM10", also in the registry.
  EXPECT_EQ(pathOf(u"COM10:"), "/dev/ttyS9");
  EXPECT_EQ(pathOf(u"COM12:"), "/dev/ttyACM1");
  EXPECT_EQ(pathOf(u"COM1:anything"), "/dev/ttyS0");
  // Device paths live in the device root.
  EXPECT_EQ(pathOf(u"COM3:"), root.path() + "/Windows/fake-port");
  // No device: port 0, names that are not ports.
  EXPECT_EQ(pathOf(u"COM0:"), std::nullopt);
  EXPECT_EQ(pathOf(u"LPT1:"), std::nullopt);
  EXPECT_EQ(pathOf(u"COM:"), std::nullopt);
  EXPECT_EQ(pathOf(u"COMx:"), std::nullopt);

  // A run's own mapping comes first.
  PortMap map;
  // The run's map entry for COM2: overrides the registry's /dev/ttyUSB0, and names the map lacks
  // fall through to the next source.
  map.set(u"COM2:", PortDevice{"/dev/pts/99", nullptr});
  EXPECT_EQ(pathOf(u"COM2:", &map), "/dev/pts/99");
  EXPECT_EQ(pathOf(u"COM1:", &map), "/dev/ttyS0");
}

}  // namespace
}  // namespace vantic
