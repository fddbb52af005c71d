// The built-in call protocol: handlers, the table of 272 rows, bindings.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "vm/value.h"

namespace vantic {

class Machine;

// A built-in reads its arguments' payloads and, if it has a result, sets the
// shared result value. It never fails the calling instruction.
using BuiltinHandler = void (*)(Machine& machine, Value& result, int argc, Value* args);

constexpr int kBuiltinRowCount = 272;
constexpr int kArgumentArraySize = 256;

struct BuiltinRow {
  BuiltinHandler handler = nullptr;
  int32_t declaredCount = 0;
};

class BuiltinTable {
 public:
  const BuiltinRow& row(int index) const { return rows_[size_t(index)]; }
  void bind(int index, BuiltinHandler handler, int32_t declaredCount) {
    rows_[size_t(index)] = {handler, declaredCount};
  }
  static constexpr int rowCount() { return kBuiltinRowCount; }

 private:
  std::array<BuiltinRow, kBuiltinRowCount> rows_{};
};

// A family's handler for a built-in, named as the catalog names the row.
struct BuiltinBinding {
  std::string_view name;
  BuiltinHandler handler;
};

}  // namespace vantic
