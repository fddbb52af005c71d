#include "vm/machine_memory.h"

#include <algorithm>
#include <new>

namespace vantic {

MachineMemory::MachineMemory() = default;

Value* MachineMemory::findCell(uint32_t address) {
  uint32_t page = address >> kPageBits;
  if (page >= pages_.size() || !pages_[page]) return nullptr;
  Block* block = pages_[page]->owner[address & (kPageSize - 1)];
  if (!block) return nullptr;  // address 0 is never owned
  cached_ = block;
  return &block->cells[address - block->address];
}

void MachineMemory::setOwner(const Block& block, Block* owner) {
  uint32_t address = block.address, end = block.address + block.length;
  while (address < end) {
    uint32_t page = address >> kPageBits;
    uint32_t upto = std::min(end, (page + 1) << kPageBits);
    if (owner) {
      if (page >= pages_.size()) pages_.resize(page + 1);
      if (!pages_[page]) pages_[page] = std::make_unique<Page>();
    }
    Page& entries = *pages_[page];
    for (uint32_t a = address; a < upto; ++a) entries.owner[a & (kPageSize - 1)] = owner;
    if (owner) {
      entries.owned += upto - address;
    } else {
      entries.owned -= upto - address;
      if (entries.owned == 0) pages_[page].reset();
    }
    address = upto;
  }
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
  Block& block = blocks_.emplace(start, Block{start, count, std::move(cells)}).first->second;
  setOwner(block, &block);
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
  setOwner(it->second, nullptr);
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
