/*
 * Tests how LibraryCall operands are packed and how the machine runs built-in calls. It covers
 * argument order, the pushed result, and the scratch value pushed when a call sets none. It also
 * runs the memory built-ins both through bytecode and by calling their handlers directly. The
 * fixture declares the catalog rows and binds the memory family before each test, and the catalog
 * test checks the row table's names, argument letters and reserved rows.
 */
#include <gtest/gtest.h>

#include <set>

#include "builtins/catalog/catalog.h"
#include "machine_fixture.h"
#include "vm/call_operand.h"
#include "vm/memory_builtins.h"

namespace vantic {
namespace {

using testing::F;
using testing::I;
using testing::MachineTest;

constexpr auto callOperand = packCallOperand;

TEST(CallOperand, PacksLibraryCountAndFunctionIntoItsBytes) {
  // The library goes in the top byte, the argument count in the next and the function in the low
  // 16 bits, so library 0, 2 arguments and function 5 give 0x00020005.
  EXPECT_EQ(packCallOperand(0, 2, 5), 0x00020005);
  EXPECT_EQ(packCallOperand(3, 255, 0xFFFF), int32_t(0x03FFFFFF));
  EXPECT_EQ(uint32_t(packCallOperand(255, 0, 0)), 0xFF000000u);
  for (CallOperand c : {CallOperand{0, 0, 271}, CallOperand{255, 255, 0xFFFF}, CallOperand{7, 1, 0}}) {
    CallOperand back = unpackCallOperand(packCallOperand(c.library, c.argc, c.function));
    EXPECT_EQ(back.library, c.library);
    EXPECT_EQ(back.argc, c.argc);
    EXPECT_EQ(back.function, c.function);
  }
  // Only library 0 means the built-in table.
  EXPECT_TRUE(callsBuiltin(packCallOperand(0, 4, 9)));
  EXPECT_FALSE(callsBuiltin(packCallOperand(1, 4, 9)));
}

class BuiltinProtocol : public MachineTest {
 protected:
  void SetUp() override {
    catalog::declareRows(machine.builtins());
    // bindFamily returns how many names were not found in the catalog, so 0 means every memory
    // built-in was bound.
    ASSERT_EQ(catalog::bindFamily(machine.builtins(), memoryBuiltins()), 0);
  }
  int32_t mem(const char* name) { return catalog::findByName(name)->index; }
};

TEST_F(BuiltinProtocol, ArgumentsArriveInOrderAndTheResultIsPushed) {
  // With argc 2 and arguments 1 then 2, the handler yields 2000 + 10 + 2, so 2012 also proves that
  // the first pushed value is args[0].
  machine.builtins().bind(5, [](Machine&, Value& result, int argc, Value* args) {
    result.setInt(argc * 1000 + args[0].asInt() * 10 + args[1].asInt());
  }, 2);
  ASSERT_TRUE(run({I(CInt, 1), I(CInt, 2), I(LibraryCall, 0x00020005), I(Halt)}));
  ASSERT_EQ(stack().size(), 1u);
  EXPECT_EQ(top().asInt(), 2012);
  EXPECT_EQ(machine.arguments[1].asInt(), 2);  // arguments stay until overwritten
}

TEST_F(BuiltinProtocol, CallsThatSetNoResultPushTheScratchValue) {
  // Save leaves the stored value in the result value; a row without result,
  // an empty row, a row past the table and a missing library all push it.
  for (int32_t operand : {callOperand(0, 0, 176), callOperand(0, 0, 103), callOperand(0, 0, 300),
                          callOperand(3, 0, 1), callOperand(0, 1, mem("mem_free"))}) {
    // Each operand gets a fresh machine, so the scratch value is the one left by this run's Save
    // only.
    Machine fresh(&host);
    catalog::bindFamily(fresh.builtins(), memoryBuiltins());
    AppletImage image;
    image.code = {I(CInt, 0), I(CInt, 0x60000000), F(42.9), I(Save), I(Pop)};
    // mem_free takes one argument, so 12345 is pushed for it and consumed by the call, and the
    // stack still ends with two values.
    if (unpackCallOperand(operand).argc == 1) image.code.push_back(I(CInt, 12345));
    image.code.push_back(I(LibraryCall, operand));
    image.code.push_back(I(Halt));
    ASSERT_TRUE(fresh.runImage(image, u"t")) << operand;
    ASSERT_EQ(fresh.stack().size(), 2u) << operand;
    EXPECT_EQ(fresh.stack().back().type(), vtInt) << operand;
    EXPECT_EQ(fresh.stack().back().asInt(), 42) << operand;
  }
}

TEST_F(BuiltinProtocol, MemoryBuiltinsThroughCalls) {
  // Each operand's argument count must match the values pushed before that call.
  int32_t alloc = callOperand(0, 1, mem("mem_alloc"));
  int32_t setType = callOperand(0, 3, mem("mem_settype"));
  int32_t typeOf = callOperand(0, 1, mem("mem_typeof"));
  int32_t copy = callOperand(0, 3, mem("mem_copy"));
  int32_t freeCells = callOperand(0, 1, mem("mem_free"));
  ASSERT_TRUE(run({
      I(CInt, 3), I(LibraryCall, alloc),                                      // [a]
      I(DupTop, 1), I(CInt, 3), I(CChar, 'f'), I(LibraryCall, setType),       // [a, 1]
      I(Pop), I(DupTop, 1), I(CInt, 2), I(Add), I(LibraryCall, typeOf),       // [a, 'f']
      I(Swap), I(DupTop, 1), I(CInt, 3), I(Add), I(LibraryCall, typeOf),      // ['f', a, 'o']
      I(Swap), I(DupTop, 1), I(DupTop, 1), I(CInt, 0), I(LibraryCall, copy),  // ['f', 'o', a, 0]
      I(Swap), I(DupTop, 1), I(CInt, 1), I(Add), I(LibraryCall, freeCells), I(Pop),  // ['f','o',0,a]
      I(LibraryCall, typeOf),                                                  // ['f','o',0,'f']
      I(CInt, 0), I(LibraryCall, alloc),                                       // ... 0
      I(Halt),
  }));
  ASSERT_EQ(stack().size(), 5u);
  EXPECT_EQ(stack()[0].asChar(), u'f');
  EXPECT_EQ(stack()[1].asChar(), u'o');
  EXPECT_EQ(stack()[2].asInt(), 0);
  EXPECT_EQ(stack()[3].type(), vtChar);
  EXPECT_EQ(stack()[3].asChar(), u'f');  // freeing the second cell left the block
  EXPECT_EQ(stack()[4].asInt(), 0);
}

TEST_F(BuiltinProtocol, MemCopyAndSetTypeEdges) {
  Value result;
  Value args[3];
  auto call = [&](const char* name, std::initializer_list<Value> values) {
    int k = 0;
    for (const Value& v : values) args[k++] = v;
    // Calls the row's handler directly with k arguments, bypassing LibraryCall and the stack; the
    // same result Value is reused across calls.
    machine.builtins().row(mem(name)).handler(machine, result, k, args);
    return result;
  };
  uint32_t a = uint32_t(call("mem_alloc", {Value::ofInt(4)}).asInt());
  ASSERT_NE(a, 0u);
  machine.write(a, Value::ofString(u"s"));
  machine.write(a + 1, Value::ofFloat(1.5));
  // Overlapping copy upwards repeats the first values.
  EXPECT_EQ(call("mem_copy", {Value::ofInt(int32_t(a + 1)), Value::ofInt(int32_t(a)), Value::ofInt(3)}).asInt(), 3);
  Value v;
  machine.read(a + 3, v);
  EXPECT_EQ(v.textView(), u"s");
  // Copying past the block stops at the first failure.
  EXPECT_EQ(call("mem_copy", {Value::ofInt(int32_t(a + 2)), Value::ofInt(int32_t(a)), Value::ofInt(5)}).asInt(), 2);
  // A negative count copies nothing and returns 0.
  EXPECT_EQ(call("mem_copy", {Value::ofInt(int32_t(a)), Value::ofInt(int32_t(a)), Value::ofInt(-1)}).asInt(), 0);
  // The result of mem_settype tells whether the last write worked.
  EXPECT_EQ(call("mem_settype", {Value::ofInt(int32_t(a)), Value::ofInt(4), Value::ofChar('s')}).asInt(), 1);
  EXPECT_EQ(call("mem_settype", {Value::ofInt(int32_t(a)), Value::ofInt(5), Value::ofChar('c')}).asInt(), 0);
  EXPECT_EQ(call("mem_settype", {Value::ofInt(0), Value::ofInt(0), Value::ofChar('c')}).asInt(), 1);
  EXPECT_EQ(call("mem_settype", {Value::ofInt(0), Value::ofInt(1), Value::ofChar('c')}).asInt(), 0);
  EXPECT_EQ(call("mem_typeof", {Value::ofInt(int32_t(a))}).asChar(), u'c');
  // A negative size allocates nothing and returns address 0.
  EXPECT_EQ(call("mem_alloc", {Value::ofInt(-5)}).asInt(), 0);
}

TEST(Catalog, RowsNamesAndCounts) {
  auto rows = catalog::rows();
  ASSERT_EQ(rows.size(), size_t(kBuiltinRowCount));
  std::set<std::string_view> names;
  for (const catalog::Row& row : rows) {
    // Unnamed rows are the reserved ones and are skipped for the name checks.
    if (row.name.empty()) continue;
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_EQ(catalog::findByName(row.name), &row);
    // Argument letters may only be i, c, f, s or a.
    for (char letter : row.arguments) EXPECT_NE(std::string_view("icfsa").find(letter), std::string_view::npos);
  }
  // Reserved rows have no name but may still declare an argument count, as rows 177 and 104 do.
  for (int reserved : {103, 104, 105, 106, 176, 177}) EXPECT_TRUE(rows[size_t(reserved)].name.empty());
  EXPECT_EQ(rows[176].declaredCount(), 0);
  EXPECT_EQ(rows[177].declaredCount(), 4);
  EXPECT_EQ(rows[104].declaredCount(), 1);
  EXPECT_EQ(rows[183].name, "mem_alloc");
  EXPECT_EQ(rows[208].name, "mem_copy");
  EXPECT_EQ(rows[6].arguments, "ssii");
  EXPECT_EQ(rows[270].declaredCount(), 10);
  EXPECT_EQ(catalog::findByName("no_such_builtin"), nullptr);

  BuiltinTable table;
  BuiltinBinding unknown[] = {{"no_such_builtin", nullptr}};
  // An unknown name is counted rather than bound, so this family returns 1.
  EXPECT_EQ(catalog::bindFamily(table, unknown), 1);
}

}  // namespace
}  // namespace vantic
