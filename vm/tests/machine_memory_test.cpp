#include <gtest/gtest.h>

#include "vm/machine_memory.h"

namespace vantic {
namespace {

uint32_t allocate(MachineMemory& memory, uint32_t count) {
  uint32_t address = 0;
  EXPECT_TRUE(memory.allocateCells(count, address));
  return address;
}

TEST(CellMemory, FirstFitAmongHolesElseAtTheEnd) {
  MachineMemory memory;
  uint32_t a = allocate(memory, 3);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(allocate(memory, 2), a + 3);
  ASSERT_TRUE(memory.freeCells(a));
  EXPECT_EQ(allocate(memory, 2), a);      // fits the hole the first block left
  EXPECT_EQ(allocate(memory, 2), a + 5);  // the one cell left over is too small
  EXPECT_EQ(allocate(memory, 1), a + 2);  // but takes a single cell
}

TEST(CellMemory, FreeingTheLastBlocksMovesTheEndBack) {
  MachineMemory memory;
  uint32_t a = allocate(memory, 2);
  uint32_t b = allocate(memory, 2);
  uint32_t c = allocate(memory, 2);
  ASSERT_TRUE(memory.freeCells(b));
  ASSERT_TRUE(memory.freeCells(c));
  EXPECT_EQ(allocate(memory, 4), a + 2);  // the hole and the freed end join
}

TEST(CellMemory, AddressRulesForReadAndWrite) {
  MachineMemory memory;
  uint32_t a = allocate(memory, 3);
  Value v;
  EXPECT_FALSE(memory.read(0, v));
  EXPECT_TRUE(memory.read(a + 2, v));
  EXPECT_EQ(v.type(), vtInt);
  EXPECT_FALSE(memory.read(a + 3, v));  // no block starts there
  EXPECT_FALSE(memory.freeCells(a + 1));  // inside a block
  EXPECT_TRUE(memory.read(a + 1, v));     // ... which stays intact
  EXPECT_FALSE(memory.freeCells(0));
  EXPECT_FALSE(memory.freeCells(a + 40));

  EXPECT_FALSE(memory.read(kStackAddressBase, v));
  memory.push(Value::ofString(u"s"));
  ASSERT_TRUE(memory.read(kStackAddressBase, v));
  EXPECT_EQ(v.textView(), u"s");
  EXPECT_TRUE(memory.write(kStackAddressBase, Value::ofFloat(2.5)));
  EXPECT_FALSE(memory.write(kStackAddressBase + 1, Value::ofFloat(2.5)));
  EXPECT_EQ(memory.stack()[0].asFloat(), 2.5);
  EXPECT_TRUE(memory.write(a, Value::ofChar(u'z')));
  ASSERT_TRUE(memory.read(a, v));
  EXPECT_EQ(v.type(), vtChar);
}

TEST(CellMemory, ZeroAndOversizedRequestsFail) {
  MachineMemory memory;
  uint32_t address = 77;
  EXPECT_FALSE(memory.allocateCells(0, address));
  EXPECT_FALSE(memory.allocateCells(0xFFFFFFFFu, address));
  EXPECT_FALSE(memory.allocateCells(uint32_t(kMaxTotalCells + 1), address));
}

TEST(CellMemory, ManyBlocksStayAddressable) {
  MachineMemory memory;
  std::vector<uint32_t> blocks;
  for (int i = 0; i < 2000; ++i) blocks.push_back(allocate(memory, 1 + i % 3));
  for (size_t i = 0; i < blocks.size(); i += 2) ASSERT_TRUE(memory.freeCells(blocks[i]));
  for (size_t i = 1; i < blocks.size(); i += 2) {
    ASSERT_TRUE(memory.write(blocks[i], Value::ofInt(int32_t(i))));
  }
  for (size_t i = 1; i < blocks.size(); i += 2) {
    Value v;
    ASSERT_TRUE(memory.read(blocks[i], v));
    EXPECT_EQ(v.asInt(), int32_t(i));
    EXPECT_FALSE(memory.read(blocks[i - 1], v));
  }
}

TEST(CellMemory, BlocksAcrossPagesOfTheOwnerTable) {
  // Blocks larger than a page, and small blocks on both sides of a page's
  // edge: every cell of a live block is found, no cell of a freed one.
  MachineMemory memory;
  uint32_t small = allocate(memory, 1000);
  uint32_t large = allocate(memory, 5000);
  uint32_t tail = allocate(memory, 30);
  Value v;
  for (uint32_t a : {small, small + 999, large, large + 23, large + 4999, tail, tail + 29}) {
    ASSERT_TRUE(memory.write(a, Value::ofInt(int32_t(a)))) << a;
  }
  ASSERT_TRUE(memory.freeCells(large));
  for (uint32_t a : {large, large + 2000, large + 4999}) EXPECT_FALSE(memory.read(a, v)) << a;
  ASSERT_TRUE(memory.read(small + 999, v));
  EXPECT_EQ(v.asInt(), int32_t(small + 999));
  ASSERT_TRUE(memory.read(tail, v));
  EXPECT_EQ(v.asInt(), int32_t(tail));
  // The freed cells are handed out again, as zeroes.
  uint32_t again = allocate(memory, 3000);
  EXPECT_EQ(again, large);
  ASSERT_TRUE(memory.read(again + 23, v));
  EXPECT_EQ(v.asInt(), 0);
  EXPECT_FALSE(memory.read(again + 3000, v));
  ASSERT_TRUE(memory.freeCells(tail));
  EXPECT_FALSE(memory.read(tail + 29, v));
  EXPECT_FALSE(memory.read(0x5FFFFFFFu, v));
}


TEST(CellMemory, APageEmptiedAndFilledAgainHandsOutFreshCells) {
  // A block alone on its pages: freeing it empties them (one is kept for
  // reuse); the next block there reads zeroes, and the texts the freed
  // cells held are released.
  MachineMemory memory;
  uint32_t first = allocate(memory, 1020);  // up to near the first page's edge
  RefString text(u"held");
  for (int round = 0; round < 3; ++round) {
    uint32_t block = allocate(memory, 10);  // across the edge
    ASSERT_EQ(block, first + 1020);
    Value v;
    for (uint32_t a = block; a < block + 10; ++a) {
      ASSERT_TRUE(memory.read(a, v));
      EXPECT_EQ(v.type(), vtInt);
      EXPECT_EQ(v.asInt(), 0);
      ASSERT_TRUE(memory.write(a, Value::ofString(text)));
    }
    EXPECT_EQ(text.rep()->refs, 11);
    ASSERT_TRUE(memory.freeCells(block));
    EXPECT_EQ(text.rep()->refs, 1);
    EXPECT_FALSE(memory.read(block + 9, v));
  }
  EXPECT_EQ(memory.blockCount(), 1u);
}

}  // namespace
}  // namespace vantic
