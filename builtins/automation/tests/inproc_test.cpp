// The eight automation rows against the sample in-process server.
#include <sys/stat.h>

#include <cmath>
#include <string>

#include "builtins/automation/tests/automation_fixture.h"
#include "builtins/catalog/catalog.h"
#include "platform/registry.h"

namespace vantic::testing {
namespace {

class InprocAutomation : public AutomationTest {
 protected:
  void SetUp() override {
    AutomationTest::SetUp();
    registerCalculator();
    object = createCalculator();
    ASSERT_GT(object, 0);
  }

  // Appends an argument made from the cell value(s).
  void addArg(int32_t type, const Value& value) {
    put(10, value);
    call("com_add_arg", {i(type), i(int32_t(cell(10)))});
  }
  Value invoke(int32_t member, int32_t* result = nullptr) {
    put(0, Value::ofFloat(-99));
    int32_t r = call("com_invoke", {i(object), i(member), i(int32_t(cell(0)))}).asInt();
    if (result) *result = r;
    return at(0);
  }
  std::vector<std::u16string> shownTexts() const { return host.texts(); }

  int32_t object = 0;
};

TEST_F(InprocAutomation, CreatesByClassIdentifierAndByProgId) {
  for (std::u16string_view name : {std::u16string_view(kCalculatorId), std::u16string_view(kCalculatorProgId),
                                   std::u16string_view(u"vantic.CALCULATOR"),
                                   std::u16string_view(u"{6b1a3f52-0c7e-4d8b-9a21-5e3c7b9d0f14}")}) {
    put(1, i(0));
    EXPECT_EQ(call("com_create", {s(name), i(int32_t(cell(1)))}).asInt(), 1);
    EXPECT_GT(at(1).asInt(), object);
    EXPECT_EQ(call("com_release", {at(1)}).asInt(), 1);
  }
  EXPECT_EQ(liveCalculators(), 1);
}

TEST_F(InprocAutomation, ClassesThatNameNothingGiveZeroAndWriteNothing) {
  const std::u16string_view names[] = {
      u"{00000000-0000-0000-0000-000000000001}",  // not registered
      u"No.Such.Class",
      u"",
      u"{6B1A3F52-0C7E-4D8B-9A21-5E3C7B9D0F14",  // no closing brace
      u"6B1A3F52-0C7E-4D8B-9A21-5E3C7B9D0F14",
      u"{6B1A3F52+0C7E-4D8B-9A21-5E3C7B9D0F14}",
      u"CLSID\\{6B1A3F52-0C7E-4D8B-9A21-5E3C7B9D0F14}",  // a key path, not a ProgID
      u"dbus:session:org.example.Nothing/org/example",    // no bus in this build's test
  };
  for (std::u16string_view name : names) {
    put(1, s(u"untouched"));
    EXPECT_EQ(call("com_create", {s(name), i(int32_t(cell(1)))}).asInt(), 0) << std::string(name.begin(), name.end());
    EXPECT_EQ(at(1).textView(), u"untouched");
  }
  EXPECT_EQ(liveCalculators(), 1);
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(InprocAutomation, AClassWhoseLibraryCannotServeItGivesZero) {
  Registry registry{root.files()};
  // A library that is not there, one that serves another class, and a pipe
  // (loading it would wait for a writer for ever).
  registry.writeText(RegistryRoot::ClassesRoot, u"CLSID\\{00000000-0000-0000-0000-0000000000AA}\\InprocServer32", u"",
                     u"/nonexistent/server.so");
  registry.writeText(RegistryRoot::ClassesRoot, u"CLSID\\{00000000-0000-0000-0000-0000000000BB}\\InprocServer32", u"",
                     widen(VANTIC_CALCULATOR_SERVER));
  ASSERT_EQ(mkfifo((root.path() + "/Windows/pipe.so").c_str(), 0600), 0);
  registry.writeText(RegistryRoot::ClassesRoot, u"CLSID\\{00000000-0000-0000-0000-0000000000CC}\\InprocServer32", u"",
                     u"\\Windows\\pipe.so");
  for (std::u16string_view name : {u"{00000000-0000-0000-0000-0000000000AA}", u"{00000000-0000-0000-0000-0000000000BB}",
                                   u"{00000000-0000-0000-0000-0000000000CC}"}) {
    put(1, i(-7));
    EXPECT_EQ(call("com_create", {s(name), i(int32_t(cell(1)))}).asInt(), 0);
    EXPECT_EQ(at(1).asInt(), -7);
  }
}

TEST_F(InprocAutomation, ACreationWhoseHandleCannotBeWrittenGivesZeroAndKeepsNoObject) {
  EXPECT_EQ(call("com_create", {s(kCalculatorProgId), i(0)}).asInt(), 0);
  EXPECT_EQ(liveCalculators(), 1);
}

TEST_F(InprocAutomation, AReleasedOrForgedHandleIsRefused) {
  put(1, i(kNumber));
  EXPECT_EQ(call("com_release", {i(object)}).asInt(), 1);
  EXPECT_EQ(liveCalculators(), 0);
  for (int32_t handle : {object, 0, object + 1, -1, 0x7FFFFFFF}) {
    EXPECT_EQ(call("com_release", {i(handle)}).asInt(), 0) << handle;
    EXPECT_EQ(call("com_get_id", {i(handle), s(u"Number"), i(int32_t(cell(2)))}).asInt(), 0);
    EXPECT_EQ(call("com_get", {i(handle), i(kNumber), i(int32_t(cell(2)))}).asInt(), 0);
    EXPECT_EQ(call("com_put", {i(handle), i(kNumber), i(int32_t(cell(1)))}).asInt(), 0);
    EXPECT_EQ(call("com_invoke", {i(handle), i(kAdd), i(int32_t(cell(2)))}).asInt(), 0);
  }
  EXPECT_TRUE(host.shown.empty());
  // Handles are not reused: a new object never answers to the old number.
  EXPECT_GT(createCalculator(), object);
}

TEST_F(InprocAutomation, ObjectsLeftOpenAreReleasedWithTheMachine) {
  {
    Machine other{&host};
    ASSERT_EQ(bindAllBuiltins(other.builtins()), 0);
    other.setService<DeviceFiles>(&root.files());
    uint32_t address = 0;
    ASSERT_TRUE(other.allocateCells(1, address));
    EXPECT_EQ(callRow(other, "com_create", {s(kCalculatorId), i(int32_t(address))}).asInt(), 1);
    EXPECT_EQ(liveCalculators(), 2);
  }
  EXPECT_EQ(liveCalculators(), 1);
}

TEST_F(InprocAutomation, MemberNumbersByNameInAnyCase) {
  struct Case {
    std::u16string_view name;
    int32_t id;
  };
  for (const Case& c : {Case{u"Number", kNumber}, Case{u"TEXT", kText}, Case{u"currency", kCurrency},
                        Case{u"Describe", kDescribe}, Case{u"fail", kFail}}) {
    EXPECT_EQ(call("com_get_id", {i(object), s(c.name), i(int32_t(cell(1)))}).asInt(), 1);
    EXPECT_EQ(at(1).asInt(), c.id);
  }
  put(1, i(-5));
  EXPECT_EQ(call("com_get_id", {i(object), s(u"Missing"), i(int32_t(cell(1)))}).asInt(), 0);
  EXPECT_EQ(at(1).asInt(), -5);
  EXPECT_EQ(call("com_get_id", {i(object), s(u"Number"), i(0)}).asInt(), 0);
  EXPECT_TRUE(host.shown.empty());
}

// Property writes convert by the cell's type; reads convert by the
// variant's type.
TEST_F(InprocAutomation, PropertiesRoundTrip) {
  struct Case {
    int32_t member;
    Value written;
    Value read;
  };
  const Case cases[] = {
      {kNumber, i(7), Value::ofFloat(7)},               // VT_INT
      {kNumber, Value::ofFloat(-2.5), Value::ofFloat(-2.5)},  // VT_R8
      {kNumber, Value::ofChar(0x1FF), Value::ofFloat(-1)},    // VT_I1: low 8 bits, signed
      {kText, s(u"h\u00e9llo"), s(u"h\u00e9llo")},           // VT_BSTR
      {kText, s(u""), s(u"")},
      {kDate, Value::ofFloat(45000.25), Value::ofFloat(45000.25)},  // read back as VT_DATE
  };
  for (const Case& c : cases) {
    put(1, c.written);
    EXPECT_EQ(call("com_put", {i(object), i(c.member), i(int32_t(cell(1)))}).asInt(), 1);
    put(2, i(12345));
    EXPECT_EQ(call("com_get", {i(object), i(c.member), i(int32_t(cell(2)))}).asInt(), 1);
    Value got = at(2);
    EXPECT_EQ(got.type(), c.read.type());
    if (c.read.isString())
      EXPECT_EQ(got.textView(), c.read.textView());
    else
      EXPECT_EQ(got.rawBits(), c.read.rawBits());
  }
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(InprocAutomation, ACurrencyIsReadIntoTwoCellsHighFirst) {
  // 5e9 units are 5e13 ten-thousandths: 0x00002D79_883D2000.
  put(1, Value::ofFloat(5e9));
  ASSERT_EQ(call("com_put", {i(object), i(kCurrency), i(int32_t(cell(1)))}).asInt(), 1);
  EXPECT_EQ(call("com_get", {i(object), i(kCurrency), i(int32_t(cell(2)))}).asInt(), 1);
  EXPECT_EQ(at(2).asInt(), 0x2D79);
  EXPECT_EQ(at(3).asInt(), int32_t(0x883D2000u));
  // A read whose second cell cannot be written reports it.
  EXPECT_EQ(call("com_get", {i(object), i(kCurrency), i(int32_t(cell(15)) + 1)}).asInt(), 0);
}

TEST_F(InprocAutomation, WritesThatCannotBeMade) {
  // A cell of another type, or one that is not there: no call, no message.
  put(1, Value::ofAddr(5));
  EXPECT_EQ(call("com_put", {i(object), i(kNumber), i(int32_t(cell(1)))}).asInt(), 0);
  EXPECT_EQ(call("com_put", {i(object), i(kNumber), i(0)}).asInt(), 0);
  EXPECT_TRUE(host.shown.empty());
  // Refused by the object: the error box names the operation "Member".
  put(1, i(3));
  EXPECT_EQ(call("com_put", {i(object), i(kText), i(int32_t(cell(1)))}).asInt(), 0);
  EXPECT_EQ(call("com_put", {i(object), i(999), i(int32_t(cell(1)))}).asInt(), 0);
  ASSERT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(host.shown[0].text, u"Member: Type mismatch, argument 0.");
  EXPECT_EQ(host.shown[0].caption, u"COM ERROR");
  EXPECT_EQ(host.shown[1].text, u"Member: method or property not found.");
}

TEST_F(InprocAutomation, FailedReadsAreSilent) {
  put(2, i(77));
  EXPECT_EQ(call("com_get", {i(object), i(kAdd), i(int32_t(cell(2)))}).asInt(), 0);
  EXPECT_EQ(call("com_get", {i(object), i(999), i(int32_t(cell(2)))}).asInt(), 0);
  EXPECT_EQ(at(2).asInt(), 77);
  EXPECT_TRUE(host.shown.empty());
}

// What com_add_arg appends, as the server's Describe method received it
// ("type:value").
TEST_F(InprocAutomation, ArgumentsAreMadeByTheRequestedType) {
  struct Case {
    int32_t type;
    Value cell;
    std::u16string_view received;
  };
  const Case cases[] = {
      {2, i(300), u"3:300"},         // VT_I2 requested: VT_I4 with all 32 bits
      {3, i(-70000), u"3:-70000"},
      {11, i(-1), u"3:-1"},
      {17, i(511), u"3:511"},
      {16, i(300), u"17:44"},        // the low 8 bits as VT_UI1
      {16, i(-1), u"17:255"},
      {4, Value::ofFloat(2.5), u"5:2.5"},
      {5, Value::ofFloat(-0.125), u"5:-0.125"},
      {7, Value::ofFloat(45000.5), u"7:45000.5"},
      {8, s(u"text"), u"8:text"},
      {8, i(5), u"8:"},              // a cell without text gives the empty text
      {2, Value::ofFloat(1.0), u"3:0"},  // payload bits as they are: the low half of 1.0
      {9, i(1), u""},                // no such type: nothing appended
      {1, i(1), u""},
  };
  for (const Case& c : cases) {
    call("com_clear_args", {});
    addArg(c.type, c.cell);
    EXPECT_EQ(invoke(kDescribe).textView(), c.received) << c.type;
  }
}

TEST_F(InprocAutomation, ACurrencyArgumentTakesTwoCells) {
  put(4, i(1));
  put(5, i(2));
  call("com_add_arg", {i(6), i(int32_t(cell(4)))});
  EXPECT_EQ(invoke(kDescribe).textView(), u"6:4294967298");
  // The second cell must be there too.
  call("com_clear_args", {});
  call("com_add_arg", {i(6), i(int32_t(cell(15)) + 1)});
  call("com_add_arg", {i(3), i(0)});
  EXPECT_EQ(invoke(kDescribe).textView(), u"");
}

TEST_F(InprocAutomation, ArgumentsAreAppendedLastFirstAndKeptUntilCleared) {
  addArg(8, s(u"world"));
  addArg(8, s(u"hello "));
  EXPECT_EQ(invoke(kConcat).textView(), u"hello world");
  EXPECT_EQ(invoke(kConcat).textView(), u"hello world");
  EXPECT_EQ(call("com_clear_args", {}).asInt(), 1);
  int32_t result = -1;
  invoke(kConcat, &result);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(host.texts().size(), 1u);
  EXPECT_EQ(host.texts()[0], u"COMInvoke: Incorrect number of arguments.");
}

// The result variant's type decides what lands in the cells.
TEST_F(InprocAutomation, MethodResultsAreConvertedByTheirType) {
  struct Case {
    int32_t vt;
    double made;
    Value stored;
  };
  const Case cases[] = {
      {2, -5, i(-5)},
      {11, 1, i(-1)},                      // true is -1
      {3, -70000, i(-70000)},
      {19, 4294967295.0, i(-1)},           // the 32-bit value
      {22, 12, i(12)},
      {23, 13, i(13)},
      {10, 14, i(14)},
      {17, 300, i(44)},                    // made as a byte by the server
      {18, 65535, i(65535)},
      {16, -2, Value::ofChar(0xFFFE)},     // sign-extended to 16 bits
      {4, 1.5, Value::ofFloat(1.5)},
      {5, 2.25, Value::ofFloat(2.25)},
      {7, 3.5, Value::ofFloat(3.5)},
  };
  for (const Case& c : cases) {
    call("com_clear_args", {});
    addArg(5, Value::ofFloat(c.made));
    addArg(3, i(c.vt));
    int32_t result = -1;
    Value got = invoke(kMake, &result);
    EXPECT_EQ(result, 1) << c.vt;
    EXPECT_EQ(got.type(), c.stored.type()) << c.vt;
    EXPECT_EQ(got.rawBits(), c.stored.rawBits()) << c.vt;
  }
}

TEST_F(InprocAutomation, ResultsOfOtherTypesStoreNothingAndGiveZero) {
  for (int32_t vt : {0, 1, 20}) {
    call("com_clear_args", {});
    addArg(5, Value::ofFloat(9));
    addArg(3, i(vt));
    int32_t result = -1;
    EXPECT_EQ(invoke(kMake, &result).asFloat(), -99);
    EXPECT_EQ(result, 0) << vt;
  }
  // A currency result fills two cells and counts as converted.
  call("com_clear_args", {});
  addArg(5, Value::ofFloat(70000));
  addArg(3, i(6));
  int32_t result = -1;
  EXPECT_EQ(invoke(kMake, &result).asInt(), 0);
  EXPECT_EQ(at(1).asInt(), 70000);
  EXPECT_EQ(result, 1);
  // So does one whose cell cannot be written.
  EXPECT_EQ(call("com_invoke", {i(object), i(kMake), i(0)}).asInt(), 1);
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(InprocAutomation, FailedCallsShowTheErrorBox) {
  struct Case {
    int32_t member;
    std::vector<std::pair<int32_t, Value>> arguments;  // appended in this order
    std::u16string expected;
  };
  const Case cases[] = {
      {kFail, {}, u"COMInvoke: Error 5: <<No Description>>"},
      {kRaise, {{8, s(u"Division by zero")}, {3, i(7)}}, u"COMInvoke: Error 7: Division by zero"},
      {kRaise, {{8, s(u"")}, {3, i(65536 + 9)}}, u"COMInvoke: Error 9: <<No Description>>"},
      {999, {}, u"COMInvoke: method or property not found."},
      {kNumber, {}, u"COMInvoke: method or property not found."},
      {kAdd, {{8, s(u"x")}, {3, i(1)}}, u"COMInvoke: Type mismatch, argument 0."},
      {kAdd, {{3, i(1)}}, u"COMInvoke: Incorrect number of arguments."},
  };
  for (const Case& c : cases) {
    host.shown.clear();
    call("com_clear_args", {});
    for (const auto& [type, value] : c.arguments) addArg(type, value);
    int32_t result = -1;
    EXPECT_EQ(invoke(c.member, &result).asFloat(), -99);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(host.shown.size(), 1u) << c.member;
    EXPECT_EQ(host.shown[0].text, c.expected);
    EXPECT_EQ(host.shown[0].caption, u"COM ERROR");
  }
}

TEST_F(InprocAutomation, ALongDescriptionIsCutTo511Units) {
  std::u16string description(600, u'x');
  description[490] = u'\xD83D';  // a pair that the cut would split
  description[491] = u'\xDE00';
  addArg(8, s(description));
  addArg(3, i(1));
  invoke(kRaise);
  ASSERT_EQ(host.shown.size(), 1u);
  // "COMInvoke: Error 1: " is 20 units, so the pair's first half would be
  // unit 511 and goes with its second half.
  EXPECT_EQ(host.shown[0].text, u"COMInvoke: Error 1: " + description.substr(0, 490));
}

TEST_F(InprocAutomation, NumbersFromTheServer) {
  addArg(5, Value::ofFloat(0.25));
  addArg(3, i(2));
  EXPECT_EQ(invoke(kAdd).asFloat(), 2.25);
  call("com_clear_args", {});
  addArg(3, i(12));
  addArg(8, s(u"n="));
  EXPECT_EQ(invoke(kConcat).textView(), u"n=12");
}

}  // namespace
}  // namespace vantic::testing
