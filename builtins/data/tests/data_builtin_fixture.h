// A Machine with every built-in bound, and calls to its rows by name the way
// the LibraryCall instruction makes them: arguments in the shared argument
// array, the handler writing the shared result value.
#pragma once

#include <gtest/gtest.h>

#include <vector>
#include <string>
#include <string_view>

#include "builtins/all_builtins.h"
#include "builtins/catalog/catalog.h"
#include "vm/machine.h"

namespace vantic::testing {

inline Value text(std::u16string_view s) { return Value::ofString(s); }
inline Value integer(int32_t v) { return Value::ofInt(v); }
inline Value character(char16_t c) { return Value::ofChar(c); }
inline Value number(double d) { return Value::ofFloat(d); }

class DataBuiltinTest : public ::testing::Test {
 protected:
  DataBuiltinTest() { EXPECT_EQ(bindAllBuiltins(machine.builtins()), 0); }

  // Calls the row named `name`. The shared result starts as the int
  // kUntouched, so a row that sets no result is seen to leave it.
  Value call(std::string_view name, const std::vector<Value>& args) {
    const catalog::Row* row = catalog::findByName(name);
    if (!row) {
      ADD_FAILURE() << "no row named " << name;
      return {};
    }
    BuiltinHandler handler = machine.builtins().row(row->index).handler;
    if (!handler) {
      ADD_FAILURE() << name << " is not bound";
      return {};
    }
    int argc = 0;
    for (const Value& arg : args) machine.arguments[argc++] = arg;
    machine.result = Value::ofInt(kUntouched);
    handler(machine, machine.result, argc, machine.arguments);
    return machine.result;
  }

  // A fresh block of `count` cells, each an int 0; the address after the
  // block names nothing (it is the last block).
  uint32_t allocate(uint32_t count) {
    uint32_t address = 0;
    EXPECT_TRUE(machine.allocateCells(count, address));
    for (uint32_t k = 0; k < count; ++k) machine.write(address + k, Value::ofInt(0));
    EXPECT_EQ(machine.cellAt(address + count), nullptr);
    return address;
  }
  Value cell(uint32_t address) {
    Value v;
    EXPECT_TRUE(machine.read(address, v)) << "address " << address;
    return v;
  }

  static constexpr int32_t kUntouched = 0x5EED;
  Machine machine;
};

}  // namespace vantic::testing
