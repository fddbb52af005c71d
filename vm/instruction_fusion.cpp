#include "vm/instruction_fusion.h"

#include <initializer_list>

namespace vantic {
namespace {

bool isComparison(uint8_t op) { return op >= Eq && op <= GTE; }
bool isConditionalJump(uint8_t op) { return op == JmpZ || op == JmpNZ; }
bool isStep(uint8_t op) { return op == IncA || op == IncB || op == DecA || op == DecB; }
bool isConstOperand(uint8_t op) {
  switch (op) {
    case Add: case Sub: case Mult: case Div: case Mod: case BAnd: case BOr: case Xor: case SL: case SR:
      return true;
    default:
      return isComparison(op);
  }
}

// The instructions from `at` match the predicates in order.
template <class... Tests>
bool matches(const std::vector<Instruction>& code, size_t at, Tests... tests) {
  size_t k = at;
  for (bool (*test)(uint8_t) : {static_cast<bool (*)(uint8_t)>(tests)...}) {
    if (k >= code.size() || !test(code[k].opcode)) return false;
    ++k;
  }
  return true;
}

bool isWordPFP(uint8_t op) { return op == WordPFP; }
bool isLoad(uint8_t op) { return op == Load; }
bool isCInt(uint8_t op) { return op == CInt; }
bool isAdd(uint8_t op) { return op == Add; }
bool isPop(uint8_t op) { return op == Pop; }
bool isSave(uint8_t op) { return op == Save; }
bool isSetRet(uint8_t op) { return op == SetRet; }
bool isUnLink(uint8_t op) { return op == UnLink; }
bool isRet(uint8_t op) { return op == Ret; }

uint8_t fusedAt(const std::vector<Instruction>& code, size_t i) {
  if (matches(code, i, isWordPFP, isLoad, isWordPFP, isLoad, isComparison, isConditionalJump))
    return FuseLocalLocalCompareJump;
  if (matches(code, i, isWordPFP, isLoad, isWordPFP, isLoad, isAdd, isLoad)) return FuseLocalLocalElement;
  if (matches(code, i, isWordPFP, isLoad, isWordPFP, isLoad, isConstOperand)) return FuseLocalLocalOp;
  if (matches(code, i, isWordPFP, isLoad, isCInt, isComparison, isConditionalJump)) return FuseLocalConstCompareJump;
  if (matches(code, i, isSetRet, isUnLink, isRet) && code[i].operand.i == 1) return FuseReturnValue;
  if (code[i].opcode == DirectCall) {
    auto callee = uint32_t(code[i].operand.i);
    if (callee < code.size() && code[callee].opcode == Link) return FuseCallLink;
  }
  if (matches(code, i, isWordPFP, isLoad, isCInt, isAdd, isLoad)) return FuseLocalElement;
  if (matches(code, i, isWordPFP, isLoad, isCInt, isAdd)) return FuseLocalElementAddress;
  if (matches(code, i, isWordPFP, isStep, isPop)) return FuseStepLocal;
  if (matches(code, i, isWordPFP, isLoad)) return FuseLoadLocal;
  // Only when the local's load would not start a longer sequence itself.
  if (matches(code, i, isWordPFP, isWordPFP, isLoad) && fusedAt(code, i + 1) == FuseLoadLocal)
    return FuseAddressLoadLocal;
  if (matches(code, i, isCInt, isLoad)) return FuseLoadGlobal;
  if (matches(code, i, isCInt, isAdd)) return FuseConstAdd;
  if (matches(code, i, isCInt, isConstOperand)) return FuseConstOp;
  if (matches(code, i, isCInt, isSave, isPop)) return FuseConstSavePop;
  if (matches(code, i, isSave, isPop)) return FuseSavePop;
  if (matches(code, i, isComparison, isConditionalJump)) return FuseCompareJump;
  return code[i].opcode;
}

}  // namespace

void fuseInstructions(std::vector<Instruction>& code) {
  for (size_t i = 0; i < code.size(); ++i) code[i].exec = fusedAt(code, i);
}

}  // namespace vantic
