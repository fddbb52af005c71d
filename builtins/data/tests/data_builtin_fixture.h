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
#include "builtins/test_support/call_row.h"
#include "vm/machine.h"

namespace vantic::testing {

inline Value text(std::u16string_view s) { return Value::ofString(s); }
inline Value integer(int32_t v) { return Value::ofInt(v); }
inline Value character(char16_t c) { return Value::ofChar(c); }
inline Value number(double d) { return Value::ofFloat(d); }

class DataBuiltinTest : public ::testing::Test {
 protected:
  DataBuiltinTest() { EXPECT_EQ(bindAllBuiltins(machine.builtins()), 0); }

  // Calls the row named `name`; the result starts as kUntouched.
  Value call(std::string_view name, const std::vector<Value>& args) {
    return vantic::testing::callRow(machine, name, args);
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

  static constexpr int32_t kUntouched = vantic::testing::kUntouched;
  Machine machine;
};

}  // namespace vantic::testing
