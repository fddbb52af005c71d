#include "vm/machine_memory.h"

#include <algorithm>
#include <new>

namespace vantic {

MachineMemory::MachineMemory() = default;

Value* MachineMemory::findCell(uint32_t address) {
  if (address == 0) return nullptr;
  // The last block whose first address is at or below the address.
  auto it = blocks_.upper_bound(address);
  if (it == blocks_.begin()) return nullptr;
  Block* block = &std::prev(it)->second;
  if (address - block->address >= block->length) return nullptr;
  cached_ = block;
  return &block->cells[address - block->address];
}

bool MachineMemory::allocateCells(uint32_t count, uint32_t& address) {
  if (count == 0 || totalCells_ + count > kMaxTotalCells) return false;

  // First fit among the holes, in address order; else after the last block.
  auto hole = std::find_if(holes_.begin(), holes_.end(), [count](const auto& h) { return h.second >= count; });
  uint32_t start;
  if (hole != holes_.end()) {
    start = hole->first;
  } else {
    if (uint64_t(end_) + count - 1 > kLastCellAddress) return false;
    start = end_;
  }

  std::unique_ptr<Value[]> cells(new (std::nothrow) Value[count]);
  if (!cells) return false;
  for (uint32_t i = 0; i < count; ++i) cells[i].setInt(0);

  if (hole != holes_.end()) {
    uint32_t rest = hole->second - count;
    holes_.erase(hole);
    if (rest) holes_[start + count] = rest;
  } else {
    end_ = start + count;
  }
  blocks_.emplace(start, Block{start, count, std::move(cells)});
  totalCells_ += count;
  address = start;
  return true;
}

bool MachineMemory::freeCells(uint32_t address) {
  if (address == 0 || address >= kStackAddressBase) return false;
  auto it = blocks_.find(address);
  if (it == blocks_.end()) return false;
  uint32_t length = it->second.length;
  if (cached_ == &it->second) cached_ = nullptr;
  blocks_.erase(it);
  totalCells_ -= length;
  addHole(address, length);
  return true;
}

void MachineMemory::addHole(uint32_t address, uint32_t length) {
  uint32_t start = address;
  uint32_t end = address + length;
  // Merge with a hole that ends where this one starts.
  auto next = holes_.lower_bound(start);
  if (next != holes_.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == start) {
      start = prev->first;
      holes_.erase(prev);
    }
  }
  // Merge with a hole that starts where this one ends.
  next = holes_.find(end);
  if (next != holes_.end()) {
    end = next->first + next->second;
    holes_.erase(next);
  }
  // Space that reaches the end of memory is no hole: the end moves back.
  if (end == end_) {
    end_ = start;
  } else {
    holes_[start] = end - start;
  }
}

}  // namespace vantic
