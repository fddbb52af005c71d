/*
 * Carries out the CodeBuffer work that walks its state: emitting pops, patching and joining
 * forward-jump chains, dropping code back to a mark, and interning string constants.
 */
#include "compiler/code_buffer.h"

namespace vantic::compiler {

void CodeBuffer::emitPop(int32_t count) {
  if (count == 1) emit(Pop);
  else if (count > 1) emit(PopN, count);
}

void CodeBuffer::fixChain(int32_t chain, int32_t target) {
  while (chain != kNoChain) {
    Instruction& jump = code_[size_t(chain)];
    int32_t previous = jump.operand.i;
    // The old operand is the link to the next jump, so it is read before being overwritten. With
    // chain 7→3→end, target 12 and base 2, both jumps get 10.
    jump.operand.i = target - base_;
    chain = previous;
  }
}

int32_t CodeBuffer::mergeChains(int32_t a, int32_t b) {
  if (a == kNoChain) return b;
  if (b == kNoChain) return a;
  // Append a to the end of b.
  int32_t last = b;
  while (code_[size_t(last)].operand.i != kNoChain) last = code_[size_t(last)].operand.i;
  code_[size_t(last)].operand.i = a;
  return b;
}

void CodeBuffer::rewind(Mark m) {
  code_.resize(size_t(m.code));
  lines_.truncate(m.code);
  // Strings are popped from the back and erased from the map, so a later identical constant gets a
  // fresh index.
  while (int32_t(strings_.size()) > m.strings) {
    stringIndex_.erase(strings_.back());
    strings_.pop_back();
  }
}

int32_t CodeBuffer::stringIndex(const std::u16string& text) {
  auto [it, added] = stringIndex_.try_emplace(text, int32_t(strings_.size()));
  if (added) strings_.push_back(text);
  return it->second;
}

}  // namespace vantic::compiler
