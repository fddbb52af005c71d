// A Machine with every built-in bound, a device root of its own, and the
// sample calculator server registered in that root's registry.
#pragma once

#include <dlfcn.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/all_builtins.h"
#include "builtins/test_support/call_row.h"
#include "platform/tests/temp_device_root.h"
#include "vm/machine.h"
#include "vm/tests/machine_fixture.h"

namespace vantic::testing {

inline constexpr char16_t kCalculatorId[] = u"{6B1A3F52-0C7E-4D8B-9A21-5E3C7B9D0F14}";
inline constexpr char16_t kCalculatorProgId[] = u"Vantic.Calculator";

// The calculator's member numbers.
enum CalculatorMember {
  kNumber = 1, kText, kCurrency, kDate,
  kAdd = 10, kConcat, kFail, kRaise, kDescribe, kMake,
};

class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(bindAllBuiltins(machine.builtins()), 0);
    // The registry C interface finds the device root through the environment.
    ::setenv("VANTIC_ROOT", root.path().c_str(), 1);
    machine.setService<DeviceFiles>(&root.files());
    ASSERT_TRUE(machine.allocateCells(16, cells));
  }
  void TearDown() override {
    if (server) dlclose(server);
  }

  // Loads the sample server and runs its DllRegisterServer.
  void registerCalculator() {
    server = dlopen(VANTIC_CALCULATOR_SERVER, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(server, nullptr) << dlerror();
    auto registerServer = reinterpret_cast<int32_t (*)()>(dlsym(server, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), 0);
  }
  int liveCalculators() {
    auto count = reinterpret_cast<int (*)()>(dlsym(server, "VnCalculatorObjects"));
    return count ? count() : -1;
  }

  Value call(std::string_view name, std::vector<Value> args) { return callRow(machine, name, args); }
  static Value i(int32_t v) { return Value::ofInt(v); }
  static Value s(std::u16string_view text) { return Value::ofString(text); }
  static std::u16string widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

  uint32_t cell(int n) const { return cells + uint32_t(n); }
  Value at(int n) {
    Value v;
    machine.read(cell(n), v);
    return v;
  }
  void put(int n, const Value& v) { machine.write(cell(n), v); }

  // A new calculator's handle (through com_create).
  int32_t createCalculator() {
    put(15, i(0));
    EXPECT_EQ(call("com_create", {s(kCalculatorProgId), i(int32_t(cell(15)))}).asInt(), 1);
    return at(15).asInt();
  }

  TempDeviceRoot root;
  RecordingHost host;
  Machine machine{&host};
  uint32_t cells = 0;
  void* server = nullptr;
};

}  // namespace vantic::testing
