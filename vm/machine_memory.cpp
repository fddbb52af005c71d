#include "vm/machine_memory.h"

#include <algorithm>
#include <new>

namespace vantic {

MachineMemory::MachineMemory() = default;

MachineMemory::Page* MachineMemory::pageFor(uint32_t address) {
  uint32_t page = address >> kPageBits;
  if (page >= pages_.size()) pages_.resize(page + 1);
  if (!pages_[page]) pages_[page] = sparePage_ ? std::move(sparePage_) : std::make_unique<Page>();
  return pages_[page].get();
}

void MachineMemory::own(uint32_t address, uint32_t length) {
  for (uint32_t a = address, end = address + length; a < end;) {
    Page& page = *pageFor(a);
    uint32_t upto = std::min(end, ((a >> kPageBits) + 1) << kPageBits);
    for (; a < upto; ++a) {
      uint32_t at = a & (kPageSize - 1);
      // A cell no block owns holds no text (new cells are empty and
      // disown empties them), so it is set without dropping one.
      new (&page.cells[at]) Value(Value::ofInt(0));
      page.ownedBits[at >> 6] |= uint64_t(1) << (at & 63);
      ++page.owned;
    }
  }
}

void MachineMemory::disown(uint32_t address, uint32_t length) {
  for (uint32_t a = address, end = address + length; a < end;) {
    uint32_t index = a >> kPageBits;
    Page& page = *pages_[index];
    uint32_t upto = std::min(end, (index + 1) << kPageBits);
    for (; a < upto; ++a) {
      uint32_t at = a & (kPageSize - 1);
      page.cells[at].setNone();
      page.ownedBits[at >> 6] &= ~(uint64_t(1) << (at & 63));
      --page.owned;
    }
    if (page.owned == 0) sparePage_ = std::move(pages_[index]);
  }
}

bool MachineMemory::allocateCells(uint32_t count, uint32_t& address) {
  if (count == 0 || totalCells_ + count > kMaxTotalCells) return false;

  // First fit among the holes, in address order; else after the last block.
  auto hole = std::find_if(holes_.begin(), holes_.end(), [count](const Hole& h) { return h.length >= count; });
  uint32_t start;
  if (hole != holes_.end()) {
    start = hole->start;
  } else {
    if (uint64_t(end_) + count - 1 > kLastCellAddress) return false;
    start = end_;
  }
  // Pages are made before anything changes, so running out of memory leaves
  // the memory as it was.
  try {
    for (uint32_t page = start >> kPageBits; page <= (start + count - 1) >> kPageBits; ++page)
      pageFor(page << kPageBits);
  } catch (const std::bad_alloc&) {
    return false;
  }

  if (hole != holes_.end()) {
    if (hole->length == count) {
      holes_.erase(hole);
    } else {
      hole->start += count;
      hole->length -= count;
    }
  } else {
    end_ = start + count;
  }
  own(start, count);
  pages_[start >> kPageBits]->blockLength[start & (kPageSize - 1)] = count;
  totalCells_ += count;
  ++blockCount_;
  address = start;
  return true;
}

bool MachineMemory::freeCells(uint32_t address) {
  if (address == 0 || address >= kStackAddressBase) return false;
  uint32_t index = address >> kPageBits;
  if (index >= pages_.size() || !pages_[index]) return false;
  uint32_t& length = pages_[index]->blockLength[address & (kPageSize - 1)];
  if (length == 0) return false;
  uint32_t count = length;
  length = 0;
  disown(address, count);
  totalCells_ -= count;
  --blockCount_;
  addHole(address, count);
  return true;
}

void MachineMemory::addHole(uint32_t address, uint32_t length) {
  uint32_t start = address;
  uint32_t end = address + length;
  auto next = std::lower_bound(holes_.begin(), holes_.end(), start,
                               [](const Hole& h, uint32_t at) { return h.start < at; });
  // Merge with a hole that ends where this one starts.
  if (next != holes_.begin() && std::prev(next)->start + std::prev(next)->length == start) {
    --next;
    start = next->start;
    next = holes_.erase(next);
  }
  // Merge with a hole that starts where this one ends.
  if (next != holes_.end() && next->start == end) {
    end = next->start + next->length;
    next = holes_.erase(next);
  }
  // Space that reaches the end of memory is no hole: the end moves back.
  if (end == end_) {
    end_ = start;
  } else {
    holes_.insert(next, Hole{start, end - start});
  }
}

}  // namespace vantic
