/*
 * Built-ins that let applets allocate, free, retype, inspect and copy cells of the machine's cell
 * memory. Each reads arguments from the argument array and reports through the shared result.
 * Integer arguments are reinterpreted as unsigned addresses.
 */
#include "vm/memory_builtins.h"

#include "vm/machine.h"

namespace vantic {
namespace {

uint32_t address(const Value& v) { return static_cast<uint32_t>(v.asInt()); }

void memAlloc(Machine& m, Value& result, int, Value* args) {
  int32_t count = args[0].asInt();
  uint32_t first = 0;
  // Address 0 never names a cell, so it doubles as the failure result.
  if (count <= 0 || !m.allocateCells(uint32_t(count), first)) first = 0;
  result.setInt(int32_t(first));
}

// An address that starts no live block is ignored without any report.
void memFree(Machine& m, Value&, int, Value* args) { m.freeCells(address(args[0])); }

ValueType typeFromLetter(uint16_t letter) {
  switch (letter) {
    case u'c': return vtChar;
    case u'f': return vtFloat;
    case u's': return vtString;
    default: return vtInt;
  }
}

void memSetType(Machine& m, Value& result, int, Value* args) {
  uint32_t base = address(args[0]);
  int32_t count = args[1].asInt();
  Value zero = Value::zeroOf(typeFromLetter(args[2].asChar()));
  // Only the last write decides the result: for count 3 with the third cell unowned it is 0; a
  // count of 0 or less gives 1.
  bool last = true;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t at = base + uint32_t(i);
    last = at != 0 && m.write(at, zero);
  }
  result.setInt(last ? 1 : 0);
}

void memTypeOf(Machine& m, Value& result, int, Value* args) {
  Value* cell = m.cellAt(address(args[0]));
  // 'o' means no cell at that address, or a cell of another type.
  char16_t letter = u'o';
  if (cell) {
    switch (cell->type()) {
      case vtInt: letter = u'i'; break;
      case vtChar: letter = u'c'; break;
      case vtFloat: letter = u'f'; break;
      case vtString: letter = u's'; break;
      default: break;
    }
  }
  result.setChar(letter);
}

void memCopy(Machine& m, Value& result, int, Value* args) {
  uint32_t destination = address(args[0]), source = address(args[1]);
  int32_t count = args[2].asInt();
  int32_t copied = 0;
  // The copy stops at the first unreadable or unwritable cell, so the result counts only the cells
  // before it.
  for (; copied < count; ++copied) {
    Value v;
    if (!m.read(source + uint32_t(copied), v) || !m.write(destination + uint32_t(copied), v)) break;
  }
  result.setInt(copied);
}

constexpr BuiltinBinding kBindings[] = {
    {"mem_alloc", memAlloc},
    {"mem_free", memFree},
    {"mem_settype", memSetType},
    {"mem_typeof", memTypeOf},
    {"mem_copy", memCopy},
};

}  // namespace

std::span<const BuiltinBinding> memoryBuiltins() { return kBindings; }

}  // namespace vantic
