// MachineMemory: the cell memory and the value stack.
//
// Addresses: 0 is invalid; 1 to 0x5FFFFFFF name cells of global data and of
// allocated blocks; 0x60000000 and above name value-stack slots counted from
// the bottom. Blocks never move once allocated. Allocation is first fit
// among the holes that freed blocks left, else after the last block.
// Blocks are kept in a search tree by address: allocation and freeing cost
// the logarithm of the number of blocks. A page table names the block that
// owns each address, so finding a cell (after a one-block cache) costs two
// indexed reads whatever the number of blocks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "vm/value.h"
#include "vm/value_stack.h"

namespace vantic {

constexpr uint32_t kStackAddressBase = 0x60000000u;
constexpr uint32_t kLastCellAddress = 0x5FFFFFFFu;
// Cells that all blocks together may hold (1 GiB of Values).
constexpr uint64_t kMaxTotalCells = uint64_t(1) << 26;
// Values the stack may hold before the program is out of memory.
constexpr size_t kMaxStackHeight = size_t(1) << 24;

class MachineMemory {
 public:
  MachineMemory();
  virtual ~MachineMemory() = default;
  MachineMemory(const MachineMemory&) = delete;
  MachineMemory& operator=(const MachineMemory&) = delete;

  bool read(uint32_t address, Value& out) {
    Value* cell = cellAt(address);
    if (!cell) return false;
    out = *cell;
    return true;
  }
  bool write(uint32_t address, const Value& value) {
    Value* cell = cellAt(address);
    if (!cell) return false;
    *cell = value;
    return true;
  }
  void push(const Value& value) { stack_.push_back(value); }
  bool pop(Value& out) {
    if (stack_.empty()) return false;
    out = std::move(stack_.back());
    stack_.pop_back();
    return true;
  }

  bool allocateCells(uint32_t count, uint32_t& address);
  bool freeCells(uint32_t address);

  // The Value stored at an address, or null when the address names nothing.
  // The pointer stays valid until the stack grows or the block is freed.
  Value* cellAt(uint32_t address) {
    if (address >= kStackAddressBase) {
      uint32_t slot = address - kStackAddressBase;
      return slot < stack_.size() ? &stack_[slot] : nullptr;
    }
    if (cached_ && address - cached_->address < cached_->length) return &cached_->cells[address - cached_->address];
    return findCell(address);
  }

  ValueStack& stack() { return stack_; }
  const ValueStack& stack() const { return stack_; }
  size_t blockCount() const { return blocks_.size(); }

 private:
  struct Block {
    uint32_t address;
    uint32_t length;
    std::unique_ptr<Value[]> cells;
  };

  // Pages of the owner table: for each address of the page, the block that
  // holds it or null. A page lives while any of its addresses is owned.
  static constexpr uint32_t kPageBits = 10;
  static constexpr uint32_t kPageSize = uint32_t(1) << kPageBits;
  struct Page {
    Block* owner[kPageSize] = {};
    uint32_t owned = 0;
  };

  Value* findCell(uint32_t address);
  void addHole(uint32_t address, uint32_t length);
  // Records `owner` (null: no block) for the addresses of `block`.
  void setOwner(const Block& block, Block* owner);

  ValueStack stack_;
  std::map<uint32_t, Block> blocks_;             // by first address
  std::map<uint32_t, uint32_t> holes_;           // start -> length, between live blocks
  std::vector<std::unique_ptr<Page>> pages_;     // by address >> kPageBits
  uint32_t end_ = 1;                              // address after the last live cell
  uint64_t totalCells_ = 0;
  Block* cached_ = nullptr;
};

}  // namespace vantic
