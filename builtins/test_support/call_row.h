// For tests of built-in families: calls a row by its catalog name the way a
// LibraryCall does, with the shared argument array and result value.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "builtins/catalog/catalog.h"
#include "vm/machine.h"

namespace vantic::testing {

// The value the result holds before each call, so that a row which sets no
// result is seen to leave it.
constexpr int32_t kUntouched = 0x5EED;

inline bool untouchedResult(const Value& v) { return v.type() == vtInt && v.asInt() == kUntouched; }

inline Value callRow(Machine& machine, std::string_view name, const std::vector<Value>& args) {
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

}  // namespace vantic::testing
