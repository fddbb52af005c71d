/*
 * Tests the registry rows by calling their handlers straight from the catalog, with the arguments
 * placed in the machine's argument cells. Each result is then checked twice: once as the Value the
 * row returns, and once by opening the on-disk store separately through Registry. Each test gets a
 * fresh TempDeviceRoot, lent to the Machine as its DeviceFiles service, so no test sees another's
 * keys. The call helper seeds the result with a float sentinel, so rows that set nothing can be
 * told apart. The last test drives the same rows from an applet's LibraryCall instructions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/all_builtins.h"
#include "builtins/catalog/catalog.h"
#include "builtins/system/registry_builtins.h"
#include "platform/registry.h"
#include "platform/tests/temp_device_root.h"
#include "vm/call_operand.h"
#include "vm/machine.h"
#include "vm/tests/machine_fixture.h"

namespace vantic {
namespace {

namespace St = RegistryStatus;
using Bytes = std::vector<uint8_t>;

// Root argument for the current-user tree: WritesAndReadsEachKind writes through 1 and finds the
// data where stored() looks with RegistryRoot::CurrentUser.
constexpr int kHkcu = 1;

class RegistryBuiltins : public ::testing::Test {
 protected:
  // Binding must finish before the service is lent; an ASSERT here stops the test rather than
  // letting later calls reach unbound handlers.
  void SetUp() override {
    ASSERT_EQ(bindAllBuiltins(machine.builtins()), 0);
    machine.setService<DeviceFiles>(&root.files());
  }

  // Calls the row by name with these arguments; the result starts as
  // `before` so that rows which set no result can be told apart.
  Value call(const char* name, std::vector<Value> args, Value before = Value::ofFloat(42.5)) {
    // The catalog row gives the index into this machine's handler table, so the row runs as a
    // LibraryCall with that index would run it.
    const catalog::Row* row = catalog::findByName(name);
    EXPECT_NE(row, nullptr) << name;
    BuiltinHandler handler = machine.builtins().row(row->index).handler;
    EXPECT_NE(handler, nullptr) << name;
    // Arguments fill cells 0..n-1 in order, the positions the handler reads.
    for (size_t i = 0; i < args.size(); ++i) machine.arguments[i] = args[i];
    machine.result = before;
    // argc is the vector's size, so a row can be called with fewer arguments than it takes.
    if (handler) handler(machine, machine.result, int(args.size()), machine.arguments);
    return machine.result;
  }
  static Value s(std::u16string_view text) { return Value::ofString(text); }
  static Value i(int32_t v) { return Value::ofInt(v); }
  // True only while the result is still the float 42.5 seeded by call(); any int or string a row
  // sets makes it false.
  static bool unchanged(const Value& v) { return v.type() == vtFloat && v.asFloat() == 42.5; }

  // What the store holds, read without the built-ins.
  int32_t stored(std::u16string_view path, std::u16string_view name, RegistryValue& value,
                 RegistryRoot rootKey = RegistryRoot::CurrentUser) {
    // A second Registry on the same files sees only what reached the store.
    Registry registry{root.files()};
    RegistryKey key;
    int32_t status = registry.openKey(Registry::rootKey(rootKey), path, key);
    // A key that cannot be opened reports the status of openKey, so callers can tell a missing key
    // from a missing value.
    return status != St::kSuccess ? status : registry.readValue(key, name, value);
  }

  testing::TempDeviceRoot root;
  vantic::testing::RecordingHost host;
  // Declared after root and host, so the machine is built last and destroyed first, while both
  // still exist.
  Machine machine{&host};
};

TEST_F(RegistryBuiltins, WritesAndReadsEachKind) {
  EXPECT_EQ(call("reg_write_string", {i(kHkcu), s(u"Software\\Vantic Test"), s(u"Greeting"), s(u"h\u00e9llo")}).asInt(), 0);
  EXPECT_EQ(call("reg_write_int", {i(kHkcu), s(u"Software\\Vantic Test"), s(u"Count"), i(-5)}).asInt(), 0);
  EXPECT_EQ(call("reg_write_binary", {i(kHkcu), s(u"Software\\Vantic Test"), s(u"Blob"), s(u"010F10")}).asInt(), 0);

  // The key path and the value name are both given in another case than they were written in; the
  // rows must still find them.
  Value text = call("reg_read_string", {i(kHkcu), s(u"SOFTWARE\\vantic test"), s(u"greeting")});
  ASSERT_EQ(text.type(), vtString);
  EXPECT_EQ(text.textView(), u"h\u00e9llo");
  Value number = call("reg_read_int", {i(kHkcu), s(u"software\\Vantic Test"), s(u"COUNT")});
  EXPECT_EQ(number.type(), vtInt);
  EXPECT_EQ(number.asInt(), -5);

  // reg_read_binary takes a cell address, writes the hex text there and returns 1; the cell must
  // be allocated first.
  uint32_t cell = 0;
  ASSERT_TRUE(machine.allocateCells(1, cell));
  EXPECT_EQ(call("reg_read_binary", {i(kHkcu), s(u"Software\\Vantic Test"), s(u"Blob"), i(int32_t(cell))}).asInt(), 1);
  Value hex;
  ASSERT_TRUE(machine.read(cell, hex));
  ASSERT_EQ(hex.type(), vtString);
  EXPECT_EQ(hex.textView(), u"010F10");

  // The stored forms: text with its terminator, 4-byte number, raw bytes.
  RegistryValue value;
  ASSERT_EQ(stored(u"Software\\Vantic Test", u"Greeting", value), St::kSuccess);
  EXPECT_EQ(value.type, RegistryType::kText);
  EXPECT_EQ(value.data.size(), 12u);
  ASSERT_EQ(stored(u"Software\\Vantic Test", u"Count", value), St::kSuccess);
  EXPECT_EQ(value.type, RegistryType::kNumber);
  // -5 as a 32-bit two's-complement number is 0xFFFFFFFB, stored low byte first.
  EXPECT_EQ(value.data, (Bytes{0xFB, 0xFF, 0xFF, 0xFF}));
}

TEST_F(RegistryBuiltins, ReadsOfTheWrongKindOrOfNothingGiveIntZero) {
  call("reg_write_int", {i(kHkcu), s(u"K"), s(u"n"), i(9)});
  call("reg_write_string", {i(kHkcu), s(u"K"), s(u"t"), s(u"text")});
  uint32_t cell = 0;
  ASSERT_TRUE(machine.allocateCells(1, cell));
  // The cell is preset to 77, so any write by a failing reg_read_binary would show at the end.
  ASSERT_TRUE(machine.write(cell, Value::ofInt(77)));

  struct Case {
    const char* row;
    std::vector<Value> args;
  };
  const Case cases[] = {
      {"reg_read_string", {i(kHkcu), s(u"K"), s(u"n")}},          // a number
      {"reg_read_string", {i(kHkcu), s(u"K"), s(u"missing")}},    // no value
      {"reg_read_string", {i(kHkcu), s(u"Missing"), s(u"t")}},    // no key
      {"reg_read_int", {i(kHkcu), s(u"K"), s(u"t")}},             // a text
      {"reg_read_int", {i(kHkcu), s(u"Missing"), s(u"n")}},
      {"reg_read_binary", {i(kHkcu), s(u"K"), s(u"t"), i(int32_t(cell))}},
      {"reg_read_binary", {i(kHkcu), s(u"K"), s(u"missing"), i(int32_t(cell))}},
  };
  // Each failure must yield int 0, not leave the float sentinel or hand back a string.
  for (const Case& c : cases) {
    Value result = call(c.row, c.args);
    EXPECT_EQ(result.type(), vtInt) << c.row;
    EXPECT_EQ(result.asInt(), 0) << c.row;
  }
  Value untouched;
  ASSERT_TRUE(machine.read(cell, untouched));
  EXPECT_EQ(untouched.asInt(), 77);  // reg_read_binary wrote nothing
}

TEST_F(RegistryBuiltins, TextsOf2048BytesOrMoreAreNotRead) {
  // 1022 units plus a terminator is 2046 bytes, under the limit; 1023 plus a terminator is exactly
  // 2048 bytes and is refused.
  std::u16string fits(1022, u'x'), tooLong(1023, u'y');
  call("reg_write_string", {i(kHkcu), s(u"Long"), s(u"fits"), s(fits)});
  call("reg_write_string", {i(kHkcu), s(u"Long"), s(u"long"), s(tooLong)});
  Value whole = call("reg_read_string", {i(kHkcu), s(u"Long"), s(u"fits")});
  ASSERT_EQ(whole.type(), vtString);
  EXPECT_EQ(whole.textView(), fits);
  Value refused = call("reg_read_string", {i(kHkcu), s(u"Long"), s(u"long")});
  EXPECT_EQ(refused.type(), vtInt);
  EXPECT_EQ(refused.asInt(), 0);

  // A text value stored without a terminator ends after its bytes.
  Registry registry{root.files()};
  RegistryKey key;
  ASSERT_EQ(registry.createKey(Registry::rootKey(RegistryRoot::CurrentUser), u"Long", key), St::kSuccess);
  // These four bytes are the UTF-16LE text "ok" with no terminator.
  ASSERT_EQ(registry.setValue(key, u"bare", RegistryType::kText, Bytes{'o', 0, 'k', 0}), St::kSuccess);
  EXPECT_EQ(call("reg_read_string", {i(kHkcu), s(u"Long"), s(u"bare")}).textView(), u"ok");
}

TEST_F(RegistryBuiltins, BinaryTextRules) {
  struct Case {
    std::u16string_view hex;
    Bytes bytes;
  };
  const Case cases[] = {
      {u"0a1B", {0x0A, 0x1B}},
      {u"0a1", {0x0A}},      // an odd last character is ignored
      {u"zz", {0x00}},       // a pair that starts with a non-digit is 0
      {u"a?", {0x0A}},       // ... one that ends with it is its first digit
      {u"Ff00", {0xFF, 0x00}},
      {u"", {}},
  };
  // One cell is reused by every case; each read overwrites it.
  uint32_t cell = 0;
  ASSERT_TRUE(machine.allocateCells(1, cell));
  for (const Case& c : cases) {
    std::string what = utf8FromUtf16(c.hex);
    ASSERT_EQ(call("reg_write_binary", {i(kHkcu), s(u"Bin"), s(u"v"), s(c.hex)}).asInt(), 0) << what;
    RegistryValue value;
    ASSERT_EQ(stored(u"Bin", u"v", value), St::kSuccess) << what;
    EXPECT_EQ(value.type, RegistryType::kBinary) << what;
    EXPECT_EQ(value.data, c.bytes) << what;
    // Read back as upper-case pairs with leading zeros.
    ASSERT_EQ(call("reg_read_binary", {i(kHkcu), s(u"Bin"), s(u"v"), i(int32_t(cell))}).asInt(), 1) << what;
    Value hex;
    ASSERT_TRUE(machine.read(cell, hex));
    EXPECT_EQ(hex.type(), vtString);
    std::u16string expected;
    // Each byte becomes two upper-case digits, high nibble first, e.g. 0x0A gives "0A" and an
    // empty blob gives "".
    for (uint8_t b : c.bytes) {
      const char16_t* digits = u"0123456789ABCDEF";
      expected += digits[b >> 4];
      expected += digits[b & 15];
    }
    EXPECT_EQ(hex.textView(), expected) << what;
  }
  // A failed write to the address is not reported.
  EXPECT_EQ(call("reg_read_binary", {i(kHkcu), s(u"Bin"), s(u"v"), i(0)}).asInt(), 1);
}

TEST_F(RegistryBuiltins, RootsOutOfRange) {
  // A value held directly by the root key, checked at the end to show that no call with a bad root
  // touched the tree.
  call("reg_write_int", {i(kHkcu), s(u""), s(u"keep"), i(1)});
  // Out-of-range roots, including a negative one and one with the top bit set.
  for (int32_t bad : {4, -1, int32_t(0x80000001)}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(call("reg_read_string", {i(bad), s(u"K"), s(u"n")}).asInt(), 0);
    EXPECT_EQ(call("reg_read_string", {i(bad), s(u"K"), s(u"n")}).type(), vtInt);
    EXPECT_EQ(call("reg_read_binary", {i(bad), s(u"K"), s(u"n"), i(0)}).asInt(), 0);
    // A failure never leaves an earlier result (here a 0 of success) behind.
    EXPECT_EQ(call("reg_read_int", {i(bad), s(u"K"), s(u"n")}, i(7)).asInt(), 0);
    // Writes report kInvalidParameter, overwriting the 0 seeded as the previous result.
    EXPECT_EQ(call("reg_write_string", {i(bad), s(u"K"), s(u"n"), s(u"x")}, i(0)).asInt(), St::kInvalidParameter);
    EXPECT_EQ(call("reg_write_int", {i(bad), s(u"K"), s(u"n"), i(1)}, i(0)).asInt(), St::kInvalidParameter);
    EXPECT_EQ(call("reg_write_binary", {i(bad), s(u"K"), s(u"n"), s(u"00")}, i(0)).asInt(), St::kInvalidParameter);
    // The delete rows set no result, either on success or on a bad root.
    EXPECT_TRUE(unchanged(call("reg_delete_key", {i(bad), s(u"K")})));
    EXPECT_TRUE(unchanged(call("reg_delete_value", {i(bad), s(u"keep")})));
  }
  RegistryValue value;
  EXPECT_EQ(stored(u"", u"keep", value), St::kSuccess);
  // The other roots are separate trees.
  call("reg_write_int", {i(2), s(u"Comm"), s(u"Port"), i(3)});
  // Root 3 does not see what root 2 holds.
  EXPECT_EQ(call("reg_read_int", {i(3), s(u"Comm"), s(u"Port")}).asInt(), 0);
  // A leading backslash names the same key as a path without it.
  EXPECT_EQ(call("reg_read_int", {i(2), s(u"\\Comm"), s(u"Port")}).asInt(), 3);
}

TEST_F(RegistryBuiltins, AKeyThatCannotBeCreatedGivesTheStatusOfTheCreation) {
  for (const char* row : {"reg_write_string", "reg_write_binary"}) {
    // "a\\\\b" holds an empty segment between two backslashes, which key creation refuses; its
    // status is what the write row returns.
    EXPECT_EQ(call(row, {i(kHkcu), s(u"a\\\\b"), s(u"n"), s(u"00")}, i(0)).asInt(), St::kInvalidParameter) << row;
  }
  EXPECT_EQ(call("reg_write_int", {i(kHkcu), s(std::u16string(300, u'k')), s(u"n"), i(1)}, i(0)).asInt(),
            St::kInvalidParameter);
}

TEST_F(RegistryBuiltins, DeletingValuesAndKeys) {
  call("reg_write_int", {i(kHkcu), s(u""), s(u"Shared"), i(1)});
  call("reg_write_int", {i(kHkcu), s(u"Sub"), s(u"Shared"), i(2)});
  call("reg_write_int", {i(kHkcu), s(u"Sub\\Deeper"), s(u"v"), i(3)});

  // The value held directly by the root key goes; the sub-key's stays.
  EXPECT_TRUE(unchanged(call("reg_delete_value", {i(kHkcu), s(u"SHARED")})));
  RegistryValue value;
  // Deleting "SHARED" removed the root key's own "Shared" value, matched regardless of case.
  EXPECT_EQ(stored(u"", u"Shared", value), St::kNotFound);
  EXPECT_EQ(stored(u"Sub", u"Shared", value), St::kSuccess);

  // Deleting "sub" takes its values and its sub-key "Deeper" with it.
  EXPECT_TRUE(unchanged(call("reg_delete_key", {i(kHkcu), s(u"sub")})));
  EXPECT_EQ(stored(u"Sub", u"Shared", value), St::kNotFound);
  EXPECT_EQ(call("reg_read_int", {i(kHkcu), s(u"Sub\\Deeper"), s(u"v")}).asInt(), 0);

  // The root itself is never deleted.
  call("reg_write_int", {i(kHkcu), s(u"Stay"), s(u"v"), i(4)});
  // An empty path names the root key itself, which stays, keeping "Stay".
  call("reg_delete_key", {i(kHkcu), s(u"")});
  EXPECT_EQ(call("reg_read_int", {i(kHkcu), s(u"Stay"), s(u"v")}).asInt(), 4);
}

TEST_F(RegistryBuiltins, WithoutADeviceFilesServiceTheDefaultRootIsUsed) {
  // $VANTIC_ROOT names the default root; point it at a temporary folder.
  testing::TempDeviceRoot other;
  // The variable is saved so that it can be restored after the test, whether it was set or not.
  const char* saved = getenv("VANTIC_ROOT");
  std::string savedValue = saved ? saved : "";
  setenv("VANTIC_ROOT", other.path().c_str(), 1);
  {
    // No DeviceFiles service is set on this machine, so machineRegistry must fall back to
    // $VANTIC_ROOT.
    Machine bare{&host};
    ASSERT_EQ(bindAllBuiltins(bare.builtins()), 0);
    EXPECT_EQ(machineRegistry(bare).file(), other.path() + "/Windows/registry.db");
  }
  // Restore the variable, or unset it if it was absent before.
  if (saved) setenv("VANTIC_ROOT", savedValue.c_str(), 1); else unsetenv("VANTIC_ROOT");
}

TEST_F(RegistryBuiltins, AnAppletWritesAndReadsThroughLibraryCalls) {
  auto callOperand = [](const char* name, int argc) {
    // The operand packs the argument count and the catalog index into one value, which LibraryCall
    // uses to pick the row.
    return packCallOperand(0, argc, catalog::findByName(name)->index);
  };
  using vantic::testing::I;
  AppletImage image;
  image.strings = {u"Software\\Applet", u"greeting", u"hi there", u"SOFTWARE\\applet", u"GREETING"};
  // Each LibraryCall takes the pushed arguments and leaves its result on the stack: the write's
  // status 0, then the read's text.
  image.code = {
      I(CInt, kHkcu), I(CString, 0), I(CString, 1), I(CString, 2), I(LibraryCall, callOperand("reg_write_string", 4)),
      I(CInt, kHkcu), I(CString, 3), I(CString, 4), I(LibraryCall, callOperand("reg_read_string", 3)),
      I(Halt),
  };
  std::string path = root.path() + "/My Documents/reg.app";
  ASSERT_TRUE(writeAppletFile(image, path));
  ASSERT_TRUE(machine.runApplet(path));
  ASSERT_EQ(machine.stack().size(), 2u);
  EXPECT_EQ(machine.stack()[0].asInt(), 0);
  // The read used other cases ("SOFTWARE\\applet", "GREETING") and still found the written text.
  EXPECT_EQ(machine.stack()[1].textView(), u"hi there");
}

}  // namespace
}  // namespace vantic
