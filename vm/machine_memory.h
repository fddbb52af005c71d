// MachineMemory: the cell memory and the value stack.
//
// Addresses: 0 is invalid; 1 to 0x5FFFFFFF name cells of global data and of
// allocated blocks; 0x60000000 and above name value-stack slots counted from
// the bottom. Blocks never move once allocated. Allocation is first fit
// among the holes that freed blocks left, else after the last block.
// The cells live in pages of consecutive addresses; a page records which of
// its addresses a live block owns and where each block starts and how long
// it is. Finding a cell costs two indexed reads and a bit test; allocating
// and freeing a block cost its length plus a scan of the holes, with no
// allocation of memory unless a page is new.
#pragma once

#include <cstdint>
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
    uint32_t page = address >> kPageBits;
    if (page >= pages_.size()) return nullptr;
    Page* cells = pages_[page].get();
    uint32_t at = address & (kPageSize - 1);
    return cells && cells->isOwned(at) ? &cells->cells[at] : nullptr;
  }

  ValueStack& stack() { return stack_; }
  const ValueStack& stack() const { return stack_; }
  size_t blockCount() const { return blockCount_; }

 private:
  static constexpr uint32_t kPageBits = 10;
  static constexpr uint32_t kPageSize = uint32_t(1) << kPageBits;
  // The cells of kPageSize consecutive addresses. A page lives while any of
  // its addresses is owned (one emptied page is kept for the next).
  struct Page {
    Value cells[kPageSize];
    uint32_t blockLength[kPageSize] = {};  // at a block's first address; else 0
    uint64_t ownedBits[kPageSize / 64] = {};
    uint32_t owned = 0;

    bool isOwned(uint32_t at) const { return (ownedBits[at >> 6] >> (at & 63)) & 1; }
  };
  struct Hole {
    uint32_t start;
    uint32_t length;
  };

  Page* pageFor(uint32_t address);
  // Gives the addresses [address, address + length) to a block (cells set
  // to integer 0) or takes them back (cells emptied).
  void own(uint32_t address, uint32_t length);
  void disown(uint32_t address, uint32_t length);
  void addHole(uint32_t address, uint32_t length);

  ValueStack stack_;
  std::vector<Hole> holes_;                    // by address, between live blocks
  std::vector<std::unique_ptr<Page>> pages_;   // by address >> kPageBits
  std::unique_ptr<Page> sparePage_;            // the last page emptied, kept for reuse
  uint32_t end_ = 1;                           // address after the last live cell
  uint64_t totalCells_ = 0;
  size_t blockCount_ = 0;
};

}  // namespace vantic
