// Extension libraries through Machine::runImage: the sample library from
// examples/, a library without LibraryInit, and one that is not there.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>

#include "platform/library_locator.h"
#include "platform/tests/temp_device_root.h"
#include "vm/call_operand.h"
#include "vm/machine.h"

namespace vantic {
namespace {

using testing::TempDeviceRoot;

const std::u16string kSample = utf16FromUtf8(VANTIC_SAMPLE_LIBRARY);
const std::u16string kCallOnly = utf16FromUtf8(VANTIC_CALL_ONLY_LIBRARY);

// Sample library function numbers.
enum SampleFunction {
  // Numbered from 0 in declaration order, so kReverse is 0 and kCellValue 10; the order has to
  // match the sample library's own function numbers.
  kReverse, kUpper, kRepeat, kLength, kLonger, kAdd, kGcd, kHypot, kCellsSum, kCellsFill, kCellValue
};

struct Shown {
  std::u16string text;
  std::u16string caption;
};

// Finds libraries as vnrun does, for an applet in the device root's "apps"
// folder, and keeps the messages it would have shown.
class TestHost : public MachineHost {
 public:
  explicit TestHost(const DeviceFiles& files) : files_(files) {}
  void showMessage(std::u16string_view text, std::u16string_view caption) override {
    shown.push_back({std::u16string(text), std::u16string(caption)});
  }
  std::string nativePath(std::u16string_view path) override { return files_.nativePath(path); }
  // Every lookup is made as if the applet lived at <root>/apps/test.app, so names resolve against
  // that applet within the temporary device root.
  std::string locateLibrary(std::u16string_view name) override {
    return locateExtensionLibrary(files_, files_.root() + "/apps/test.app", name);
  }
  std::vector<Shown> shown;

 private:
  const DeviceFiles& files_;
};

// Arguments are the library number, the argument count and the function number, in that order.
constexpr auto callOperand = packCallOperand;

class ExtensionLibraryTest : public ::testing::Test {
 protected:
  // Runs a program that pushes `args`, calls function `function` of
  // library 1 and halts; returns what the call pushed.
  Value callLibrary(const std::vector<std::u16string>& libraries, int function, const std::vector<Value>& args,
                    std::vector<GlobalBlock> globals = {}) {
    AppletImage image;
    // Entry 0 is marked not to load, so the first name in `libraries` becomes library 1, the one
    // the call below names.
    image.libraries.push_back({u"builtins", false});
    for (const auto& name : libraries) image.libraries.push_back({name, true});
    image.globals = std::move(globals);
    // Each argument becomes one push: floats by value, strings by their index in image.strings
    // (taken before the append, so it is the new entry's position), any other type as an int.
    for (const Value& arg : args) {
      switch (arg.type()) {
        case vtFloat: image.code.push_back(Instruction::makeFloat(arg.asFloat())); break;
        case vtString:
          image.code.push_back(Instruction::make(CString, int32_t(image.strings.size())));
          image.strings.emplace_back(arg.textView());
          break;
        default: image.code.push_back(Instruction::make(CInt, arg.asInt())); break;
      }
    }
    image.code.push_back(Instruction::make(LibraryCall, callOperand(1, int(args.size()), function)));
    image.code.push_back(Instruction::make(Halt));
    // A new Machine per call keeps one program's globals and stack out of the next; `machine`
    // keeps the last one for the checks after the call.
    machine = std::make_unique<Machine>(&host);
    // Seeded so that a call that never writes its result pushes kUntouched, which the cases look
    // for.
    machine->result = Value::ofInt(kUntouched);
    EXPECT_TRUE(machine->runImage(image, u"/apps/test.app"));
    if (machine->stack().empty()) return {};
    return machine->stack().back();
  }

  static constexpr int32_t kUntouched = 0x5EED;
  TempDeviceRoot root;
  // Declared after root because members are built in declaration order and the host keeps a
  // reference to root's DeviceFiles.
  TestHost host{root.files()};
  // A new Machine for each program, as each vnrun process has its own.
  std::unique_ptr<Machine> machine = std::make_unique<Machine>(&host);
};

TEST_F(ExtensionLibraryTest, StringAndNumberResults) {
  struct Case {
    int function;
    std::vector<Value> args;
    Value expected;
  };
  const Case cases[] = {
      {kReverse, {Value::ofString(u"abc")}, Value::ofString(u"cba")},
      {kReverse, {Value::ofString(u"")}, Value::ofString(u"")},
      {kUpper, {Value::ofString(u"aBc-\u00E9")}, Value::ofString(u"ABC-\u00E9")},
      {kRepeat, {Value::ofString(u"ab"), Value::ofInt(3)}, Value::ofString(u"ababab")},
      {kRepeat, {Value::ofString(u"ab"), Value::ofInt(0)}, Value::ofString(u"")},
      {kLength, {Value::ofString(u"h\u00E9llo")}, Value::ofInt(5)},
      {kLonger, {Value::ofString(u"short"), Value::ofString(u"longer")}, Value::ofString(u"longer")},
      {kAdd, {Value::ofInt(INT_MAX), Value::ofInt(1)}, Value::ofInt(INT_MIN)},
      {kGcd, {Value::ofInt(-12), Value::ofInt(18)}, Value::ofInt(6)},
      {kHypot, {Value::ofFloat(3.0), Value::ofFloat(4.0)}, Value::ofFloat(5.0)},
      // The library checks its arguments and leaves the result alone.
      {kAdd, {Value::ofInt(1)}, Value::ofInt(kUntouched)},
      {kLength, {Value::ofInt(1)}, Value::ofInt(kUntouched)},
      {99, {}, Value::ofInt(kUntouched)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "function " << c.function);
    Value got = callLibrary({kSample}, c.function, c.args);
    EXPECT_EQ(got.type(), c.expected.type());
    EXPECT_EQ(got.textView(), c.expected.textView());
    if (c.expected.type() == vtFloat) EXPECT_DOUBLE_EQ(got.asFloat(), c.expected.asFloat());
    else EXPECT_EQ(got.asInt(), c.expected.asInt());
  }
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(ExtensionLibraryTest, NumberZeroIsNeverLoadedAndTheNextIsNumberOne) {
  AppletImage image;
  // The same file is listed twice: entry 0, marked not to load, stays without a module, while
  // entry 1 loads and gives both entry points; the absent third entry keeps its name without a
  // module, and one message is shown in all.
  image.libraries = {{kSample, false}, {kSample, true}, {u"also-not-there.so", true}};
  image.code = {Instruction::make(Halt)};
  ASSERT_TRUE(machine->runImage(image, u"/apps/test.app"));
  ASSERT_EQ(machine->libraries().size(), 3u);
  EXPECT_EQ(machine->libraries().record(0).module, nullptr);
  EXPECT_NE(machine->libraries().record(1).call, nullptr);
  EXPECT_NE(machine->libraries().record(1).init, nullptr);
  EXPECT_EQ(machine->libraries().record(2).module, nullptr);
  EXPECT_EQ(machine->libraries().record(2).name.view(), u"also-not-there.so");
  ASSERT_EQ(host.shown.size(), 1u);
}

TEST_F(ExtensionLibraryTest, AMissingLibraryIsReportedAndCallsToItPushTheResultUnchanged) {
  // The call still runs with the library absent and pushes the seeded result unchanged.
  Value got = callLibrary({u"nosuch.so"}, 0, {Value::ofInt(1)});
  EXPECT_EQ(got.type(), vtInt);
  EXPECT_EQ(got.asInt(), kUntouched);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].text,
            u"This program requires nosuch.so dynamic link library (DLL)\n"
            u"Please place this dll in the same directory.");
  EXPECT_EQ(host.shown[0].caption, u"Missing component");
}

TEST_F(ExtensionLibraryTest, ALibraryWithoutLibraryInitIsReportedYetCalled) {
  // The call-only library answers function 0 with 4200 plus the argument count, so two arguments
  // give 4202, showing the call went through without LibraryInit.
  Value got = callLibrary({kCallOnly}, 0, {Value::ofInt(1), Value::ofInt(2)});
  EXPECT_EQ(got.type(), vtInt);
  EXPECT_EQ(got.asInt(), 4202);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].text,
            u"This program requires " + kCallOnly +
                u" dynamic link library (DLL)\n"
                u"The library found is not a Vantic compatible DLL library.");
  EXPECT_EQ(host.shown[0].caption, u"Incompatible Library");
}

TEST_F(ExtensionLibraryTest, ABareNameIsFoundInTheDeviceWindowsFolder) {
  // The file is copied under a lower-case name while the applet asks for VNSAMPLE.SO, so the
  // search ignores case; gcd(21, 14) is 7.
  std::filesystem::copy_file(VANTIC_SAMPLE_LIBRARY, root.path() + "/Windows/vnsample.so");
  Value got = callLibrary({u"VNSAMPLE.SO"}, kGcd, {Value::ofInt(21), Value::ofInt(14)});
  EXPECT_EQ(got.asInt(), 7);
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(ExtensionLibraryTest, CallbacksReadAndWriteTheAppletsMemory) {
  // One block of four int cells (addresses 1 to 4) and one string cell (5).
  GlobalBlock numbers{1, 4, {vtInt}, {}};
  for (int32_t v : {1, 2, 3, 4}) numbers.initialisers.push_back({vtInt, Value::ofInt(v)});
  GlobalBlock texts{1, 1, {vtString}, {{vtString, Value::ofString(u"kept")}}};
  // Gives each program the same blocks; with a new Machine per call, each run starts again from
  // these initial values.
  auto globals = [&] { return std::vector<GlobalBlock>{numbers, texts}; };

  // Start 1 and count 4 read cells 1 to 4: 1 + 2 + 3 + 4 = 10.
  EXPECT_EQ(callLibrary({kSample}, kCellsSum, {Value::ofInt(1), Value::ofInt(4)}, globals()).asInt(), 10);
  ASSERT_EQ(machine->cellAt(1)->asInt(), 1);
  // Writing stops at the first address that names no cell.
  EXPECT_EQ(callLibrary({kSample}, kCellsFill, {Value::ofInt(2), Value::ofInt(9), Value::ofInt(7)}, globals()).asInt(), 4);
  EXPECT_EQ(machine->cellAt(2)->asInt(), 7);
  EXPECT_EQ(machine->cellAt(5)->type(), vtInt);  // the string cell, written over
  // A string read through the callback comes back as the result, shared.
  Value text = callLibrary({kSample}, kCellValue, {Value::ofInt(5)}, globals());
  EXPECT_EQ(text.textView(), u"kept");
  // Stack slots: the two values pushed before the call's own arguments.
  AppletImage image;
  image.libraries = {{u"builtins", false}, {kSample, true}};
  image.code = {Instruction::make(CInt, 40), Instruction::make(CInt, 2), Instruction::make(CInt, 0x60000000),
                Instruction::make(CInt, 2), Instruction::make(LibraryCall, callOperand(1, 2, kCellsSum)),
                Instruction::make(Halt)};
  Machine fresh(&host);
  ASSERT_TRUE(fresh.runImage(image, u"/apps/test.app"));
  // The sum reads the two slots holding 40 and 2, giving 42.
  EXPECT_EQ(fresh.stack().back().asInt(), 42);
}

TEST_F(ExtensionLibraryTest, CallbacksFailOutsideACall) {
  // The library keeps the callbacks it was given; used when the runtime is
  // not calling it, they refuse instead of touching the Machine.
  callLibrary({kSample}, kLength, {Value::ofString(u"x")});
  // RTLD_NOLOAD gives a handle only to a library already loaded, so this is the copy the run above
  // used, with the callbacks it kept.
  void* module = dlopen(VANTIC_SAMPLE_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(module, nullptr);
  auto call = reinterpret_cast<VnLibraryCall>(dlsym(module, "LibraryCall"));
  VnValue result{}, args[2]{};
  result.type = VN_INT;
  result.payload.i = -7;
  args[0].type = args[1].type = VN_INT;
  args[0].payload.i = 1;
  args[1].payload.i = 1;
  // Would sum cell 1 if the callbacks worked; refused, they leave the preset -7 in place.
  call(kCellsSum, &result, 2, args);
  EXPECT_EQ(result.payload.i, -7);
  dlclose(module);
}

}  // namespace
}  // namespace vantic
